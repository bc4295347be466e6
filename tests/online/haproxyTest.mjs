// Two korvelan-server processes behind HAProxy with the shipped configuration,
// TLS ended with a certificate made for the test: a room's connections all
// reach the process that holds it, rooms spread over both, and when one
// process stops its rooms end while new rooms go to the other. The desktop
// program's own rooms, named by it, are kept together too.
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { has, startHaproxy } from './haproxy.mjs';
import {
  Peer,
  newRoomId,
  openRoom,
  scratchFolder,
  scratchPage,
  startServer,
  stopServer,
  waitFor,
} from './harness.mjs';

const DESKTOP = process.env.KORVELAN_DESKTOP;

test('rooms behind HAProxy', { skip: !has('haproxy') || !has('openssl') }, async (t) => {
  const page = scratchPage();
  const servers = [];
  const peers = [];
  let proxy = null;
  t.after(async () => {
    for (const peer of peers) peer.end();
    if (proxy) proxy.stop();
    for (const server of servers) await stopServer(server);
  });
  for (let i = 0; i < 2; ++i) servers.push(await startServer(page, ['--proxy', '127.0.0.1']));
  proxy = await startHaproxy(servers, { open: !!DESKTOP });
  const tlsPort = proxy.tls;
  const ca = proxy.ca;

  const origin = `https://127.0.0.1:${tlsPort}`;
  const viaProxy = (roomId) =>
    `wss://127.0.0.1:${tlsPort}/session` + (roomId ? `?room=${roomId}` : '');
  const tls = { ca, origin };
  const track = (peer) => (peers.push(peer), peer);

  // The process that holds a room: the one a direct watcher finds it in.
  // Each probe comes as a client of its own address (the servers take the
  // word of a proxy's address for it), so that the watch links it finds no
  // room with are not held against the address every participant here
  // comes from.
  let probes = 0;
  async function holderOf(room) {
    const holders = [];
    for (const [i, server] of servers.entries()) {
      if (server.exited) continue;
      const probe = await new Peer(`ws://127.0.0.1:${server.port}/session?room=${room.id}`, {
        origin: `http://127.0.0.1:${server.port}`,
        headers: { 'X-Forwarded-For': `2001:db8:${(++probes).toString(16)}::1` },
      }).open();
      probe.say(`watch ${room.watch} 0`);
      await waitFor('the probe answered', () => probe.messages.length || probe.closed);
      if (probe.messages[0] === 'seat watcher') holders.push(i);
      probe.end();
    }
    return holders;
  }

  // A room with a guest and a watcher, all through HAProxy.
  async function fullRoom() {
    const id = newRoomId();
    const room = { id, ...(await openRoom(viaProxy(id), tls)) };
    track(room.host);
    room.guest = track(await new Peer(viaProxy(id), tls).open());
    room.guest.say(`join ${room.player} 0`);
    assert.match(await room.guest.expect('seat '), /^seat black /);
    room.watcher = track(await new Peer(viaProxy(id), tls).open());
    room.watcher.say(`watch ${room.watch} 0`);
    assert.equal(await room.watcher.expect('seat '), 'seat watcher');
    room.host.say('line retrace off');
    await room.guest.expect('line retrace off');
    await room.watcher.expect('line retrace off');
    room.guest.say('key Enter');
    await room.host.expect('input key Enter');
    return room;
  }

  const rooms = [];
  for (let i = 0; i < 12; ++i) rooms.push(await fullRoom());
  const holders = [];
  for (const room of rooms) {
    const held = await holderOf(room);
    assert.equal(held.length, 1, `room ${room.id} is in exactly one process`);
    holders.push(held[0]);
  }
  assert.ok(holders.includes(0) && holders.includes(1), `rooms spread: ${holders}`);

  // The desktop program hosts through HAProxy under a room id of its own
  // making, and its guest lands in the process that holds the room. It
  // speaks no TLS, so it comes in at a plain port of the test's; with no
  // display it stops once the room is open, and the room waits for its host
  // as after a dropped connection.
  await t.test('rooms hosted by korvelan --invite', { skip: !DESKTOP && 'no desktop program' }, async () => {
    const home = scratchFolder('desktop');
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: home };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER']) delete env[name];
    const ids = new Set();
    for (let i = 0; i < 4; ++i) {
      const invited = spawnSync(DESKTOP, ['--invite', `http://127.0.0.1:${proxy.open}/`],
        { encoding: 'utf8', env, timeout: 20000 });
      assert.match(invited.stderr, /^korvelan: no display/, invited.stderr);
      const player = /player link.*: \S+#play=([\w-]{22})&room=([\w-]{22})\n/.exec(invited.stdout);
      const watch = /watch link.*: \S+#watch=([\w-]{22})&room=([\w-]{22})\n/.exec(invited.stdout);
      assert.ok(player && watch && player[2] === watch[2], 'the links name one room');
      const room = { id: player[2], player: player[1], watch: watch[1] };
      ids.add(room.id);
      const guest = track(await new Peer(viaProxy(room.id), tls).open());
      guest.say(`join ${room.player} 0`);
      assert.match(await guest.expect('seat '), /^seat black /);
      await guest.expect('host away');
      assert.equal((await holderOf(room)).length, 1, `room ${room.id} is in exactly one process`);
    }
    assert.equal(ids.size, 4, 'each room has an id of its own');
  });

  // A page's files go to either process; plain HTTP goes to TLS.
  const { get } = await import('node:https');
  const status = await new Promise((resolve, reject) =>
    get({ host: '127.0.0.1', port: tlsPort, path: '/', ca }, (response) => {
      response.resume();
      resolve(response.statusCode);
    }).on('error', reject),
  );
  assert.equal(status, 200);

  await stopServer(servers[0]);
  for (const [i, room] of rooms.entries()) {
    if (holders[i] === 0) {
      // The process is gone: each of its participants sees its session end.
      for (const peer of [room.host, room.guest, room.watcher]) await peer.closedWith();
    } else {
      room.host.say('line @1 key a');
      await room.guest.expect('line @1 key a');
      await room.watcher.expect('line @1 key a');
      assert.equal(room.guest.closed, null);
    }
  }
  // New rooms, whatever their ids, go to the process that is left.
  for (let i = 0; i < 6; ++i) {
    const room = await fullRoom();
    assert.deepEqual(await holderOf(room), [1]);
  }
});
