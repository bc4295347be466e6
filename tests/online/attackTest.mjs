// What korvelan-server withstands, one attack a row. The attacks run at once,
// each from an address of its own (the server takes it from X-Forwarded-For,
// as behind a proxy), while a bystanders' room streams on. Each offender must
// be closed with the code and reason of its row; afterwards the bystanders
// must have missed nothing and the server must still open rooms.
import { randomBytes } from 'node:crypto';
import { connect } from 'node:net';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Peer, openRoom, scratchPage, startServer, stopServer, waitFor } from './harness.mjs';

// A client's frame as it goes on the wire, masked; `claimed` overrides the length.
function frame(opcode, payload, { fin = true, rsv1 = false, claimed } = {}) {
  const length = claimed ?? payload.length;
  const first = (fin ? 0x80 : 0) | (rsv1 ? 0x40 : 0) | opcode;
  let header;
  if (length < 126) {
    header = Buffer.from([first, 0x80 | length]);
  } else if (length < 65536) {
    header = Buffer.from([first, 0x80 | 126, 0, 0]);
    header.writeUInt16BE(length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = first;
    header[1] = 0x80 | 127;
    header.writeBigUInt64BE(BigInt(length), 2);
  }
  const mask = randomBytes(4);
  const masked = Buffer.from(payload).map((byte, i) => byte ^ mask[i % 4]);
  return Buffer.concat([header, mask, masked]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A peer that answers no ping for this long is cut off: short, so that the
// slow reader's row is quick, yet long enough that the bystanders of a busy
// machine still answer in time.
const PEER_TIMEOUT_SECONDS = 10;

test('attacks on korvelan-server', async (t) => {
  const server = await startServer(scratchPage(), [
    '--proxy',
    '127.0.0.1',
    '--peer-timeout',
    String(PEER_TIMEOUT_SECONDS),
  ]);
  const url = `ws://127.0.0.1:${server.port}/session`;
  const origin = `http://127.0.0.1:${server.port}`;
  const everyone = [];
  let nextAddress = 1;
  // A client of its own address, 198.51.100.N.
  const from = (address) => ({ origin, headers: { 'X-Forwarded-For': address } });
  const newAddress = () => from(`198.51.100.${nextAddress++}`);
  const peer = (options) => {
    const made = new Peer(url, options);
    everyone.push(made);
    return made;
  };
  t.after(async () => {
    for (const made of everyone) made.end();
    await stopServer(server);
  });

  // The bystanders: a room whose host sends a line every 50 ms throughout.
  const calm = from('192.0.2.1');
  const bystanders = await openRoom(url, calm);
  everyone.push(bystanders.host);
  const guest = await peer(calm).open();
  guest.say(`join ${bystanders.player} 0`);
  await guest.expect('seat black');
  const watcher = await peer(calm).open();
  watcher.say(`watch ${bystanders.watch} 0`);
  await watcher.expect('seat watcher');
  const sentLines = ['retrace off'];
  bystanders.host.say('line retrace off');
  const streaming = setInterval(() => {
    const line = `@${sentLines.length * 50} key a`;
    sentLines.push(line);
    bystanders.host.say(`line ${line}`);
  }, 50);

  // A room of the attacker's own, seen from its host's side.
  const ownRoom = async (options) => {
    const room = await openRoom(url, options);
    everyone.push(room.host);
    return room;
  };
  const seated = async (options, greeting, seat) => {
    const made = await peer(options).open();
    made.say(greeting);
    await made.expect(seat);
    return made;
  };
  const asWatcher = (options) => seated(options, `watch ${bystanders.watch} 0`, 'seat watcher');
  const raw = (made, bytes) => made.socket._socket.write(bytes);

  // Each row resolves with the offender, or several, to be checked for its close.
  const rows = [
    {
      name: 'a frame that says it holds a terabyte',
      code: 1009,
      async run(options) {
        const made = await peer(options).open();
        raw(made, frame(1, 'x'.repeat(100), { claimed: 2 ** 40 }));
        return made;
      },
    },
    {
      name: 'a message of 4 kB in fragments',
      code: 1009,
      async run(options) {
        const made = await peer(options).open();
        for (let i = 0; i < 4; ++i) made.socket.send('k'.repeat(1024), { fin: i === 3 });
        return made;
      },
    },
    {
      name: 'a guest message over 512 bytes',
      code: 1009,
      reason: 'message too large',
      async run(options) {
        const made = await asWatcher(options);
        made.say(`ping ${'p'.repeat(600)}`);
        return made;
      },
    },
    {
      name: 'a binary frame',
      code: 1008,
      reason: 'text messages only',
      async run(options) {
        const made = await asWatcher(options);
        made.socket.send(Buffer.from('key a'), { binary: true });
        return made;
      },
    },
    {
      name: 'a text frame that is not UTF-8',
      code: 1007,
      async run(options) {
        const made = await asWatcher(options);
        raw(made, frame(1, Buffer.from([0x6b, 0x65, 0x79, 0x20, 0xff, 0xfe])));
        return made;
      },
    },
    {
      name: 'UTF-8 that is not plain ASCII',
      code: 1008,
      reason: 'not a line of plain text',
      async run(options) {
        const made = await asWatcher(options);
        made.say('key \u00e9');
        return made;
      },
    },
    {
      name: 'a flood of messages',
      code: 1008,
      reason: 'too many messages',
      async run(options) {
        const made = await asWatcher(options);
        for (let i = 0; i < 200; ++i) made.say(`ping ${i}`);
        return made;
      },
    },
    {
      name: 'a flood of WebSocket pings',
      code: 1008,
      reason: 'too many pings',
      async run(options) {
        const made = await asWatcher(options);
        for (let i = 0; i < 500; ++i) made.socket.ping();
        return made;
      },
    },
    {
      name: 'a compressed frame, though compression was not agreed',
      code: 1002,
      async run(options) {
        const made = await peer({ ...options, perMessageDeflate: true }).open();
        assert.equal(made.socket.extensions, '', 'the server takes no compression');
        raw(made, frame(1, randomBytes(64), { rsv1: true }));
        return made;
      },
    },
    {
      name: 'a stream line the reader refuses',
      code: 1008,
      reason: 'not a line of a recording',
      async run(options) {
        const { host } = await ownRoom(options);
        host.say('line @100 shot screen.png');
        return host;
      },
    },
    {
      name: 'a stream line whose time goes back',
      code: 1008,
      reason: /^line refused: /,
      async run(options) {
        const { host } = await ownRoom(options);
        for (const line of ['retrace off', '@100 key a', '@50 key b']) host.say(`line ${line}`);
        return host;
      },
    },
    {
      name: 'a guest sending a host line',
      code: 1008,
      reason: 'not an input request',
      async run(options) {
        const room = await ownRoom(options);
        const made = await seated(options, `join ${room.player} 0`, 'seat black');
        made.say('line @100 key a');
        return made;
      },
    },
    {
      name: 'a stream filled to its limit',
      code: 1000,
      reason: 'the stream is full',
      async run(options) {
        const room = await ownRoom(options);
        const made = await seated(options, `watch ${room.watch} 0`, 'seat watcher');
        room.host.say('line retrace off');
        const check = `@1 check {${' '.repeat(2000)}}`;
        for (let i = 0; i < 2200 && !room.host.closed; ++i) room.host.say(`line ${check}`);
        await made.expect('over the stream is full', 0, 30000);
        return [room.host, made];
      },
    },
    {
      name: 'taking the seat that is held, then playing from it',
      code: 1008,
      reason: 'watchers only watch',
      async run(options) {
        // The player link seats once: a second opener, even with a made-up
        // seat token, only watches, and its input is refused.
        const forged = await seated(options, `join ${bystanders.player} 0 ${'x'.repeat(22)}`,
                                    'seat watcher');
        forged.say('key Enter');
        const second = await seated(options, `join ${bystanders.player} 0`, 'seat watcher');
        second.say('key Enter');
        return [forged, second];
      },
    },
    {
      name: 'guessing links and tokens',
      code: 1013,
      reason: 'too many wrong links from this address; try later',
      async run(options) {
        // Ten are answered; then, but for one forgiven every 6 s on a slow
        // machine, the guesses are refused unread.
        const guesses = [];
        for (let i = 0; i < 20 && guesses.at(-1)?.closed.code !== 1013; ++i) {
          const guess = randomBytes(16).toString('base64url');
          const made = await peer(options).open();
          made.say([`join ${guess} 0`, `watch ${guess} 0`, `host ${guess}`][i % 3]);
          await made.closedWith();
          guesses.push(made);
        }
        for (const made of guesses.slice(0, 10)) assert.equal(made.closed.reason, 'no such room');
        // Now even the right link from there is not looked at. A right link
        // costs the allowance nothing, so on a machine slow enough that a
        // wrong link's worth has grown back, it is let through; one more
        // wrong guess spends that, and the right link straight after it must
        // be refused.
        let right;
        for (let attempt = 0; attempt < 5; ++attempt) {
          right = await peer(options).open();
          right.say(`watch ${bystanders.watch} 0`);
          await waitFor('an answer to the right link', () => right.messages.length || right.closed);
          if (right.closed) break;
          right.end();
          const spend = await peer(options).open();
          spend.say(`join ${randomBytes(16).toString('base64url')} 0`);
          await spend.closedWith();
        }
        return [guesses.at(-1), right];
      },
    },
    {
      name: '10,000 idle connections from one address',
      code: 1008,
      reason: 'no greeting',
      async run(options) {
        const idle = [];
        for (let batch = 0; batch < 20; ++batch) {
          const made = [];
          for (let i = 0; i < 500; ++i) made.push(new Peer(url, options));
          await waitFor('a batch opened or refused', () =>
            made.every((one) => one.opened || one.closed), 30000);
          idle.push(...made);
        }
        everyone.push(...idle);
        const held = idle.filter((one) => one.opened);
        const refused = idle.filter((one) => !one.opened);
        assert.ok(held.length <= 64, `${held.length} held at once`);
        assert.ok(refused.every((one) => one.closed.code === 503), 'the rest answered 503');
        return held;
      },
    },
    {
      name: 'connections that never finish their request',
      code: 'cut',
      async run() {
        const sockets = [];
        for (let i = 0; i < 200; ++i) {
          const socket = connect(server.port, '127.0.0.1');
          socket.cut = false;
          socket.on('close', () => (socket.cut = true));
          socket.on('error', () => {});
          socket.on('connect', () => socket.write('GET /session HTTP/1.1\r\nHost: x\r\n'));
          sockets.push(socket);
        }
        // A header line now and then, never the blank line that ends them.
        const trickle = setInterval(() => {
          for (const socket of sockets) if (!socket.cut) socket.write('X-Slow: 1\r\n');
        }, 500);
        await waitFor('every slow request cut off', () => sockets.every((s) => s.cut), 20000);
        clearInterval(trickle);
        return [];
      },
    },
    {
      name: 'a greeting sent a fragment at a time',
      code: 1008,
      reason: 'no greeting',
      async run(options) {
        const made = await peer(options).open();
        const greeting = `watch ${bystanders.watch} 0`;
        for (let i = 0; i < greeting.length && !made.closed; ++i) {
          raw(made, frame(i ? 0 : 1, greeting[i], { fin: false }));
          await sleep(1000);
        }
        return made;
      },
    },
    {
      name: 'a watcher that stops reading',
      code: 1006,
      async run(options) {
        const room = await ownRoom(options);
        const made = await seated(options, `watch ${room.watch} 0`, 'seat watcher');
        made.socket._socket.pause();
        room.host.say('line retrace off');
        const check = `@1 check {${' '.repeat(1900)}}`;
        for (let i = 0; i < 1500; ++i) room.host.say(`line ${check}`);
        // Cut off for answering no ping within the server's peer timeout
        // (below): seen once it reads again.
        await sleep(PEER_TIMEOUT_SECONDS * 1000 + 5000);
        made.socket._socket.resume();
        return made;
      },
    },
    {
      name: 'a storm of reconnects',
      code: 'any',
      async run(options) {
        const room = await ownRoom(options);
        const outcomes = { seated: 0, refused: 0 };
        for (let wave = 0; wave < 8; ++wave) {
          const made = [];
          for (let i = 0; i < 150; ++i) {
            const one = new Peer(url, options);
            one.socket.on('open', () => one.socket.send(`watch ${room.watch} 0`));
            made.push(one);
          }
          await waitFor('a wave seated or refused', () =>
            made.every((one) => one.messages.length || one.closed), 30000);
          for (const one of made) {
            if (one.messages[0] === 'seat watcher') ++outcomes.seated;
            else if ([503, 1013].includes(one.closed?.code)) ++outcomes.refused;
            one.end();
          }
          await waitFor('a wave gone', () => made.every((one) => one.closed), 30000);
        }
        assert.equal(outcomes.seated + outcomes.refused, 8 * 150, JSON.stringify(outcomes));
        assert.ok(outcomes.refused > 0 && outcomes.seated > 0, JSON.stringify(outcomes));
        // Nothing of the storm is still counted against the address or the
        // room, once the server has seen the last of it go.
        for (let i = 0; i < 100; ++i) {
          const after = peer(options);
          after.socket.on('open', () => after.socket.send(`watch ${room.watch} 0`));
          await waitFor('an answer', () => after.messages.length || after.closed);
          if (after.messages[0] === 'seat watcher') return [];
          await sleep(100);
        }
        throw new Error('the address stays refused after the storm');
      },
    },
  ];

  const results = await Promise.allSettled(rows.map((row) => row.run(newAddress())));
  clearInterval(streaming);

  for (const [i, row] of rows.entries()) {
    await t.test(row.name, async () => {
      if (results[i].status === 'rejected') throw results[i].reason;
      const offenders = [results[i].value].flat();
      if (row.code === 'any' || row.code === 'cut') return;
      assert.ok(offenders.length > 0);
      for (const offender of offenders) {
        const closed = await offender.closedWith(20000);
        assert.equal(closed.code, row.code, JSON.stringify(closed));
        if (row.reason instanceof RegExp) assert.match(closed.reason, row.reason);
        else if (row.reason) assert.equal(closed.reason, row.reason);
      }
    });
  }

  await t.test('the bystanders missed nothing and the server goes on', async () => {
    await waitFor('the last line to arrive', () =>
      guest.lines().length === sentLines.length && watcher.lines().length === sentLines.length);
    assert.deepEqual(guest.lines(), sentLines);
    assert.deepEqual(watcher.lines(), sentLines);
    for (const made of [bystanders.host, guest, watcher]) assert.equal(made.closed, null);
    guest.say('key Enter');
    await bystanders.host.expect('input key Enter');
    const late = await openRoom(url, from('192.0.2.2'));
    everyone.push(late.host);
    assert.equal(server.exited, null);
    // And it stops when told, cleanly (under the sanitizers: with nothing leaked).
    assert.deepEqual(await stopServer(server), { code: 0, signal: null });
  });
});
