// The desktop program online through TLS: HAProxy ends TLS with a certificate
// made for the test in front of korvelan-server, and `korvelan --invite
// https://…` and `--join` trust it with --ca-file. Two windows on a virtual X
// server, driven by xdotool, play on the 4 x 4 board. Mid-game a relay in
// front of HAProxy cuts every connection and refuses new ones for a while:
// both programs say they are reconnecting, the host plays on meanwhile, and
// both come back with their tokens. The guest meets every check of the
// host's stream to its end. A server that has lost the room (it was
// restarted) ends the session for good. A certificate that does not verify
// is one line and status 1, before any window.
import assert from 'node:assert/strict';
import { execFileSync, fork, spawn, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { has, selfSigned, startHaproxy } from './haproxy.mjs';
import { scratchFolder, scratchPage, startServer, stopServer, waitFor } from './harness.mjs';
import { startXvfb } from './virtualDisplay.mjs';

const DESKTOP = process.env.KORVELAN_DESKTOP;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function run(command, args, env) {
  const result = spawnSync(command, args, { encoding: 'utf8', env, timeout: 10000 });
  return { status: result.status, out: (result.stdout || '') + (result.stderr || '') };
}

// A program, with what it has printed so far and whether it has ended.
function launch(args, env) {
  const child = spawn(DESKTOP, args, { stdio: ['ignore', 'pipe', 'pipe'], env });
  const program = { child, out: '', err: '', exited: null };
  child.stdout.on('data', (data) => (program.out += data));
  child.stderr.on('data', (data) => (program.err += data));
  child.on('exit', (code, signal) => (program.exited = { code, signal }));
  return program;
}

// The relay in its own process, with its port, and a cut that resolves once
// every connection is down.
async function startRelay(port) {
  const child = fork(new URL('./tcpRelay.mjs', import.meta.url), [String(port)],
                     { stdio: ['ignore', 'ignore', 'inherit', 'ipc'] });
  const relay = { child, port: 0, cuts: 0 };
  child.on('message', (message) => {
    if (message === 'cut') ++relay.cuts;
    else relay.port = message.port;
  });
  await waitFor('the relay to listen', () => relay.port);
  relay.cut = async () => {
    const cuts = relay.cuts;
    child.send('cut');
    await waitFor('the cut', () => relay.cuts > cuts);
  };
  relay.open = () => child.send('open');
  return relay;
}

const needed = ['haproxy', 'openssl', 'Xvfb', 'xdotool', 'xdpyinfo'].filter((p) => !has(p));

test('the desktop online through TLS, over a dropped connection', {
  skip: !DESKTOP ? 'no desktop program' : needed.length > 0 && `${needed.join(', ')} missing`,
}, async (t) => {
  const work = scratchFolder('desktop');
  const other = selfSigned(work, 'other');
  const page = scratchPage();
  let server = await startServer(page, ['--proxy', '127.0.0.1']);
  const proxy = await startHaproxy([server]);
  const { certificate } = proxy;
  const relay = await startRelay(proxy.tls);
  const { xvfb, display } = await startXvfb(120, 160);
  const programs = [];
  t.after(async () => {
    for (const program of programs) if (!program.exited) program.child.kill('SIGKILL');
    relay.child.kill();
    proxy.stop();
    xvfb.kill();
    await stopServer(server);
  });
  mkdirSync(join(work, 'home'));
  const env = { ...process.env, DISPLAY: display, HOME: join(work, 'home'),
    XDG_CONFIG_HOME: join(work, 'home'), SDL_AUDIODRIVER: 'dummy' };
  const secure = `https://127.0.0.1:${relay.port}/`;

  // The exit of a program run without a window.
  const ended = async (args, environment) => {
    const program = launch(args, environment);
    await waitFor('the program to end', () => program.exited, 15000);
    return { status: program.exited.code, stdout: program.out, stderr: program.err };
  };

  await t.test('a certificate that does not verify: one line, status 1', async () => {
    const fifo = join(work, 'fifo.pem');
    execFileSync('mkfifo', [fifo]);
    const headless = { ...env };
    delete headless.DISPLAY;
    const cases = [
      [['--invite', secure], /^korvelan: the server's certificate is not trusted \(self.signed certificate\)\n$/],
      [['--invite', secure, '--ca-file', other.certificate], /^korvelan: the server's certificate is not trusted/],
      [['--invite', `https://localhost:${relay.port}/`, '--ca-file', certificate],
        /^korvelan: the server's certificate is not trusted \(hostname mismatch\)\n$/],
      [['--invite', secure, '--ca-file', join(work, 'missing.pem')],
        /^korvelan: cannot read .*missing\.pem: No such file/],
      [['--invite', secure, '--ca-file', fifo], /^korvelan: cannot read .*fifo\.pem: it is not a regular file/],
      [['--invite', secure, '--ca-file', join(page, 'index.html')],
        /^korvelan: .*index\.html: no certificates in PEM/],
      [['--invite', `wss://127.0.0.1:${server.port}/`, '--ca-file', certificate],
        /^korvelan: no TLS session could be opened with the server/],
    ];
    for (const [args, pattern] of cases) {
      const result = await ended(args, headless);
      assert.equal(result.status, 1, args.join(' ') + '\n' + result.stderr);
      assert.match(result.stderr, pattern, args.join(' '));
      assert.equal(result.stderr.split('\n').length, 2, result.stderr);
      assert.doesNotMatch(result.stdout, /player link/);
    }
    // Trusted, it gets past the network to the lack of a display.
    const opened = await ended(['--invite', secure, '--ca-file', certificate], headless);
    assert.equal(opened.status, 1);
    assert.match(opened.stdout, /player link/);
    assert.match(opened.stderr, /^korvelan: no display/);
  });

  await t.test('a host and a guest play on over a dropped connection', async () => {
    run('xdotool', ['mousemove', '0', '0'], env);
    const host = launch(['--invite', secure, '--ca-file', certificate], env);
    programs.push(host);
    const [, playerLink, watchLink] = await waitFor('the links', () =>
      /player link.*: (\S+)\n.*watch link.*: (\S+)\n/.exec(host.out), 15000);
    assert.match(playerLink, new RegExp(`^https://127\\.0\\.0\\.1:${relay.port}/#play=[\\w-]{22}&room=[\\w-]{22}$`));
    const guest = launch(['--join', playerLink, '--ca-file', certificate], env);
    programs.push(guest);
    const windowTitled = (pattern) => waitFor('a window ' + pattern, () =>
      run('xdotool', ['search', '--onlyvisible', '--name', '^KORVELAN'], env).out.trim()
        .split('\n').filter(Boolean)
        .find((id) => pattern.test(run('xdotool', ['getwindowname', id], env).out)), 15000);
    const hostWindow = await windowTitled(/play White/);
    const guestWindow = await windowTitled(/play Black/);
    const title = (id) => run('xdotool', ['getwindowname', id], env).out;
    const titled = (id, pattern) => waitFor(`the title ${pattern} (${title(id).trim()})`,
      () => pattern.test(title(id)), 20000);
    const key = (id, ...names) => run('xdotool', ['key', '--delay', '80', '--window', id, ...names], env);

    key(hostWindow, 'e');
    await sleep(1500);
    key(hostWindow, 'minus', 'minus', 'minus', 'minus');
    await sleep(300);
    key(hostWindow, 'space');
    await sleep(1200);
    key(hostWindow, 'F5');
    await titled(guestWindow, /you play Black, White to move, connected/);
    await titled(hostWindow, /you play White, White to move, opponent here/);
    // White from C3 to B1, Black from B1 to A2.
    key(hostWindow, 'Up', 'Up', 'Left', 'Return');
    await titled(guestWindow, /Black to move/);
    key(guestWindow, 'Left', 'Down', 'Return');
    await titled(hostWindow, /White to move/);
    await titled(guestWindow, /White to move/);

    // Every connection is cut, and none is let through for three seconds.
    await relay.cut();
    await titled(hostWindow, /White to move, reconnecting/);
    await titled(guestWindow, /White to move, reconnecting/);
    // The host plays on meanwhile: White from A2 to A3.
    key(hostWindow, 'Down', 'Return');
    await titled(hostWindow, /Black to move, reconnecting/);
    await sleep(3000);
    relay.open();
    // Back, the guest has the host's move made while they were away.
    await titled(hostWindow, /Black to move, opponent here/);
    await titled(guestWindow, /you play Black, Black to move, connected/);
    for (const program of [host, guest]) {
      await waitFor('the connection back', () => /the connection is back\n/.test(program.out));
      assert.match(program.out, /; reconnecting\n(.*\n)*korvelan: the connection is back\n/);
    }
    // Black from A3 to D3, White to D2.
    key(guestWindow, 'Right', 'Right', 'Right', 'Return');
    await titled(hostWindow, /White to move/);
    key(hostWindow, 'Up', 'Return');
    await titled(guestWindow, /Black to move/);
    await sleep(500);

    host.child.kill('SIGTERM');
    await waitFor('the host to end', () => host.exited);
    assert.deepEqual(host.exited, { code: 0, signal: null }, host.err);
    await waitFor('the end on the guest', () => /play on alone/.test(guest.out), 15000);
    await titled(guestWindow, /you play Black, .*the game is yours/);
    // The guest met every check, the host's last check of its state too.
    assert.doesNotMatch(guest.out + guest.err, /another course|refused|late/);
    const met = (guest.err.match(/reached the recorded state/g) || []).length;
    assert.ok(met >= 5, 'checks met: ' + met + '\n' + guest.err);
    guest.child.kill('SIGTERM');
    await waitFor('the guest to end', () => guest.exited);
    assert.deepEqual(guest.exited, { code: 0, signal: null }, guest.err);
    // The only capabilities either program shows are the room's links and
    // id: the host's and the seat's tokens are never printed.
    const words = (text) => text.match(/(?<![\w-])[\w-]{22}(?![\w-])/g) || [];
    const shown = words(host.out + host.err + guest.out + guest.err);
    const links = words(playerLink + ' ' + watchLink);
    assert.deepEqual([...new Set(shown)].filter((word) => !links.includes(word)), []);
    assert.doesNotMatch(server.log, /play=|watch=/);
  });

  await t.test('a server that no longer has the room ends the session for good', async () => {
    const host = launch(['--invite', secure, '--ca-file', certificate], env);
    programs.push(host);
    await waitFor('the links', () => /watch link/.test(host.out), 15000);
    const restarted = await waitFor('a window', () =>
      run('xdotool', ['search', '--onlyvisible', '--name', 'play White'], env).out.trim(), 15000);
    const title = () => run('xdotool', ['getwindowname', restarted.split('\n')[0]], env).out;
    await stopServer(server);
    server = await startServer(page, ['--proxy', '127.0.0.1'], server.port);
    await waitFor('the end', () => /the online session has ended/.test(host.out), 20000);
    assert.match(host.out, /; reconnecting\n(.*\n)*korvelan: the online session has ended: the server closed the session: no such room\n/);
    await waitFor('offline in the title', () => /offline/.test(title()), 5000);
    host.child.kill('SIGTERM');
    await waitFor('the host to end', () => host.exited);
    assert.deepEqual(host.exited, { code: 0, signal: null }, host.err);
  });
});
