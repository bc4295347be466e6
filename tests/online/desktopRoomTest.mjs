// `korvelan --invite` names its room: a stand-in for korvelan-server on
// 127.0.0.1 says the first room id the program makes up is held already, and
// the program opens the room under another, whose id its links carry. With
// no display the program stops once the room is open.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';
import { WebSocketServer } from 'ws';
import { scratchFolder } from './harness.mjs';

const DESKTOP = process.env.KORVELAN_DESKTOP;
const ID = '[A-Za-z0-9_-]{22}';
const PLAYER = 'P'.repeat(22);
const WATCH = 'W'.repeat(22);

// The program's exit, with what it printed; killed after 20 s.
function invite(server, env) {
  return new Promise((resolve) => {
    const child = spawn(DESKTOP, ['--invite', server], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (data) => (out += data));
    child.stderr.on('data', (data) => (err += data));
    const timer = setTimeout(() => child.kill('SIGKILL'), 20000);
    child.on('exit', (status) => {
      clearTimeout(timer);
      resolve({ status, out, err });
    });
  });
}

test('a room id held already: korvelan --invite makes up another', { skip: !DESKTOP && 'no desktop program' }, async (t) => {
  const requests = [];
  const greetings = [];
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  t.after(() => server.close());
  await new Promise((resolve) => server.on('listening', resolve));
  server.on('connection', (socket, request) => {
    requests.push(request.url);
    socket.once('message', (data) => {
      greetings.push(data.toString());
      if (requests.length === 1) {
        socket.close(1008, 'room id in use');
      } else {
        socket.send(`room ${PLAYER} ${WATCH} ${'T'.repeat(22)}`);
        socket.send('at 0');
      }
    });
  });
  const home = scratchFolder('desktop');
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: home };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER']) delete env[name];
  const { port } = server.address();
  const result = await invite(`ws://127.0.0.1:${port}`, env);

  assert.match(result.err, /^korvelan: no display/, result.err);
  assert.equal(requests.length, 2, JSON.stringify(requests));
  assert.deepEqual(greetings, ['host', 'host']);
  const ids = requests.map((url) => new RegExp(`^/session\\?room=(${ID})$`).exec(url)?.[1]);
  assert.ok(ids[0] && ids[1] && ids[0] !== ids[1], JSON.stringify(requests));
  const base = `http://127.0.0.1:${port}/`;
  assert.ok(result.out.includes(`${base}#play=${PLAYER}&room=${ids[1]}\n`), result.out);
  assert.ok(result.out.includes(`${base}#watch=${WATCH}&room=${ids[1]}\n`), result.out);
});
