// The desktop program hosts an online game and a page joins it: korvelan-server
// on 127.0.0.1, `korvelan --invite` in a window on a virtual X server driven
// by xdotool, and a headless Chromium page opening the player link. They play
// a short two-player game on the 4 x 4 board, each on its own turn only (the
// other side's keys and clicks do nothing, on either machine), with the
// window's title telling the seat, the turn and the connection. At the end
// the page has met every check of the host's stream and none differed, and
// the stream replays headless to the board the two played.
//   node --test desktopOnlineTest.mjs   with KORVELAN_PAGE, KORVELAN_SERVER,
//   KORVELAN_DESKTOP, KORVELAN_HEADLESS and KORVELAN_WORK in the environment
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { chromium } from 'playwright-core';
import { startXvfb } from '../online/virtualDisplay.mjs';
import { squarePoint } from './pagePoint.mjs';

const pageDir = process.env.KORVELAN_PAGE;
const serverProgram = process.env.KORVELAN_SERVER;
const desktopProgram = process.env.KORVELAN_DESKTOP;
const headless = process.env.KORVELAN_HEADLESS;
const work = path.join(process.env.KORVELAN_WORK, 'desktopOnline');

const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function run(command, args, env) {
  const result = spawnSync(command, args, { encoding: 'utf8', env: env || process.env });
  return { status: result.status, out: (result.stdout || '') + (result.stderr || '') };
}

// A program, with what it has printed so far and a promise of its exit status.
function launch(command, args, env) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], env: env || process.env });
  const program = { child, out: '', err: '' };
  child.stdout.on('data', (data) => { program.out += data; });
  child.stderr.on('data', (data) => { program.err += data; });
  program.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  return program;
}

// Waits, for at most `ms`, until `probe` gives something.
async function waitFor(probe, what, ms = 15000, detail = async () => '') {
  const until = Date.now() + ms;
  for (;;) {
    const found = await probe();
    if (found) return found;
    if (Date.now() > until) assert.fail('waited in vain: ' + what + (await detail()));
    await sleep(100);
  }
}

// The window whose title matches, on the display of `env`.
async function windowTitled(pattern, env) {
  return waitFor(() => run('xdotool', ['search', '--onlyvisible', '--name', '^KORVELAN'], env).out
    .trim().split('\n').filter(Boolean)
    .find((id) => pattern.test(run('xdotool', ['getwindowname', id], env).out)), 'a window ' + pattern);
}

const onlinePage = fs.existsSync(path.join(pageDir, 'korvelan-online.js'));

test('a desktop host and a page guest play one game', { skip: !onlinePage && 'the page has no online play' }, async (t) => {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(path.join(work, 'home'), { recursive: true });
  const server = launch(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir]);
  const serverUrl = (await waitFor(() => /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(server.err),
    'the server listening'))[1];
  const { xvfb, display } = await startXvfb(160, 200);
  const env = { ...process.env, DISPLAY: display, HOME: path.join(work, 'home'),
    XDG_CONFIG_HOME: path.join(work, 'home'), SDL_AUDIODRIVER: 'dummy' };
  // The desktop pointer stays off the window, as a player's would be.
  run('xdotool', ['mousemove', '0', '0'], env);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
  let desktop;
  try {
    desktop = launch(desktopProgram, ['--invite', serverUrl], env);
    const [, playerLink, watchLink] = await waitFor(() =>
      /player link.*: (\S+)\n.*watch link.*: (\S+)\n/.exec(desktop.out), 'the links');
    const roomId = /^http:\/\/127\.0\.0\.1:\d+\/#play=[A-Za-z0-9_-]{22}&room=([A-Za-z0-9_-]{22})$/
      .exec(playerLink)?.[1];
    assert.ok(roomId, 'the player link names its room');
    assert.match(watchLink, new RegExp(`^http://127\\.0\\.0\\.1:\\d+/#watch=[A-Za-z0-9_-]{22}&room=${roomId}$`));
    const window = await windowTitled(/play White/, env);
    const title = () => run('xdotool', ['getwindowname', window], env).out;
    const titled = (pattern, what) => waitFor(() => pattern.test(title()), 'the title: ' + what);
    const key = (...names) => run('xdotool', ['key', '--delay', '80', '--window', window, ...names], env);
    await titled(/you play White.*waiting for the opponent/, 'the seat');
    assert.ok(title().includes(playerLink) && title().includes(watchLink), title());

    const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
    const guest = await context.newPage();
    const errors = [];
    guest.on('pageerror', (error) => errors.push(error.message));
    guest.on('console', (message) => {
      if (/late|another course|refused/.test(message.text())) errors.push(message.text());
    });
    await guest.goto(playerLink);
    await guest.waitForFunction(() => window.korvelan && window.korvelan.framesShown > 0, null,
      { timeout: 15000, polling: 100 });
    const online = () => guest.evaluate(() => {
      const o = window.korvelan.online;
      return { seat: o.seat, received: o.received.slice(), checksMet: o.checksMet,
        faults: o.faults.slice(), ended: o.ended, view: window.Module._korvelanOnlineView() };
    });
    // The side to move on the guest's machine (1 White, 2 Black), 4 added in a two-player game.
    const view = async () => (await online()).view;
    const viewIs = (wanted, what) => waitFor(async () => (await view()) === wanted, what, 15000,
      async () => '\n' + (await online()).received.slice(-12).join('\n').slice(0, 3000) +
        '\n' + desktop.out + desktop.err);
    await waitFor(async () => (await online()).seat === 'black', 'the guest seated as Black');
    await titled(/opponent here/, 'the guest come');

    // The guest's key presses and clicks on the page, and its clicks on the
    // EGA board's square (column, row).
    const guestKeys = async (...names) => {
      await guest.focus('#screen');
      for (const name of names) {
        await guest.keyboard.press(name);
        await sleep(80);
      }
    };
    const guestClick = async (column, row) => {
      const point = await squarePoint(guest, column, row);
      await guest.mouse.move(point.x, point.y);
      await guest.mouse.down();
      await sleep(80);
      await guest.mouse.up();
    };

    await t.test('the host starts a two-player game on the 4 x 4 board', async () => {
      key('e');
      await sleep(1500);
      key('minus', 'minus', 'minus', 'minus');
      await sleep(300);
      key('space');
      await sleep(1200);
      // Two-player mode is the host's to switch on.
      await guestKeys('F5');
      await sleep(500);
      assert.equal(await view(), 1, 'the guest switched two-player mode on');
      await titled(/no two-player game/, 'before F5');
      key('F5');
      await viewIs(4 + 1, 'two-player mode on the guest\'s machine');
      await titled(/White to move/, 'White\'s turn');
    });

    await t.test('each side plays on its own turn only', async () => {
      await guestKeys('ArrowUp', 'Enter');
      await guestClick(2, 1);
      await sleep(600);
      assert.equal(await view(), 4 + 1, 'the guest played on White\'s turn');
      // White from C3 to B1 by keys.
      key('Up', 'Up', 'Left', 'Return');
      await viewIs(4 + 2, 'White\'s first move');
      await titled(/Black to move/, 'Black\'s turn');
      // The host's own keys do nothing on Black's turn.
      key('Down', 'Return');
      await sleep(600);
      assert.equal(await view(), 4 + 2, 'the host played on Black\'s turn');
      await guestClick(1, 2);
      await viewIs(4 + 1, 'Black\'s click on A2');
      // Black's click left the cursor on A2: White to A3, then Black from
      // there to D3 by keys, White to D2 and Black's click on C4.
      key('Down', 'Return');
      await viewIs(4 + 2, 'White on A3');
      await guestKeys('ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter');
      await viewIs(4 + 1, 'Black on D3');
      key('Up', 'Return');
      await viewIs(4 + 2, 'White on D2');
      await guestClick(3, 4);
      await viewIs(4 + 1, 'Black on C4');
    });

    await t.test('the host ends the game: the guest met every check, and the stream replays to the board', async () => {
      await sleep(800);
      desktop.child.kill('SIGTERM');
      const status = await Promise.race([desktop.exited, sleep(5000).then(() => 'still running')]);
      assert.equal(status, 0, desktop.err);
      await waitFor(async () => (await online()).ended, 'the stream\'s end on the page');
      const state = await online();
      const last = state.received.length - 1;
      assert.match(state.received[last], /^@\d+ end$/);
      const end = state.received[last].split(' ')[0];
      const script = [...state.received.slice(0, last), end + ' state', state.received[last]];
      fs.writeFileSync(path.join(work, 'stream.script'), script.join('\n') + '\n');
      const checks = state.received.filter((line) => / check /.test(line)).length;
      assert.ok(checks >= 6, 'a check after every move: ' + checks);
      assert.deepEqual(state.faults, [], errors.join('\n'));
      assert.equal(state.checksMet, checks);
      const replay = run(headless, ['--out', work, path.join(work, 'stream.script')]);
      assert.equal(replay.status, 0, replay.out);
      const final = JSON.parse(replay.out.trim().split('\n').pop());
      assert.deepEqual(final.board, ['BWBW', 'BWBW', 'WBBB', 'WWBB']);
      assert.deepEqual(errors, []);
      assert.doesNotMatch(desktop.err, /\S/, 'the desktop said nothing on standard error');
      assert.doesNotMatch(server.err, /play=|watch=/, 'the server logs no links');
    });
  } finally {
    if (desktop && desktop.child.exitCode === null) desktop.child.kill();
    await browser.close();
    server.child.kill();
    xvfb.kill();
  }
});

// What cannot be played is said in one line before any window opens: here
// there is no display at all, so getting past the network would say so.
test('a bad link, a server not there and a room not there: one line, status 1', async () => {
  const server = launch(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir]);
  try {
    const url = (await waitFor(() => /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(server.err), 'the server'))[1];
    const closed = url.replace(/:\d+\//, ':1/');
    const id = 'AbCdEfGhIjKlMnOpQr-_09';
    const env = { ...process.env, HOME: work, XDG_CONFIG_HOME: work };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER']) delete env[name];
    const cases = [
      [['--join', url + '#play=' + id.slice(1)], /^korvelan: the link's room is not written as a room's link writes it\n$/],
      [['--join', url + '#play=' + id + '&room=' + id.slice(2)], /^korvelan: the link's room id is not written as a room's link writes it\n$/],
      [['--join', url + '#watch=' + id + '&room=' + id], /^korvelan: the room cannot be watched: .*no such room\n$/],
      [['--join', url.replace('http', 'https') + '#play=' + id], /^korvelan: no TLS session could be opened with the server/],
      [['--invite', closed], /^korvelan: the server cannot be reached \(Connection refused\)\n$/],
      [['--join', closed + '#watch=' + id], /^korvelan: the server cannot be reached/],
      [['--join', url + '#play=' + id], /^korvelan: no seat was given: the server closed the session: no such room\n$/],
      [['--join', url + '#watch=' + id], /^korvelan: the room cannot be watched: .*no such room\n$/],
      [['--invite', url.replace(/\/$/, '/elsewhere/')], /^korvelan: the server cannot be reached|^korvelan: the server opens no session there/],
    ];
    for (const [args, pattern] of cases) {
      const result = spawnSync(desktopProgram, args, { encoding: 'utf8', env });
      assert.equal(result.status, 1, args.join(' '));
      assert.match(result.stderr, pattern, args.join(' '));
      assert.equal(result.stderr.split('\n').length, 2, result.stderr);
      assert.doesNotMatch(result.stderr, new RegExp(id), 'a link given is not repeated');
    }
    // With the network behind it, the lack of a display is what stops it.
    const opened = spawnSync(desktopProgram, ['--invite', url], { encoding: 'utf8', env });
    assert.equal(opened.status, 1);
    assert.match(opened.stdout, /player link/);
    assert.match(opened.stderr, /^korvelan: no display/);
  } finally {
    server.child.kill();
  }
});

test('a desktop host and a desktop guest play one game, and a second guest watches', async () => {
  const work2 = path.join(work, 'desktops');
  fs.mkdirSync(path.join(work2, 'home'), { recursive: true });
  const server = launch(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir]);
  const { xvfb, display } = await startXvfb(160, 200);
  const env = { ...process.env, DISPLAY: display, HOME: path.join(work2, 'home'),
    XDG_CONFIG_HOME: path.join(work2, 'home'), SDL_AUDIODRIVER: 'dummy' };
  run('xdotool', ['mousemove', '0', '0'], env);
  const programs = [];
  try {
    const url = (await waitFor(() => /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(server.err), 'the server'))[1];
    const host = launch(desktopProgram, ['--invite', url.replace('http:', 'ws:')], env);
    programs.push(host);
    const [, playerLink, watchLink] = await waitFor(() =>
      /player link.*: (\S+)\n.*watch link.*: (\S+)\n/.exec(host.out), 'the links');
    const hostWindow = await windowTitled(/play White/, env);
    const guest = launch(desktopProgram, ['--join', playerLink], env);
    programs.push(guest);
    const guestWindow = await windowTitled(/play Black/, env);
    assert.match(guest.out, /you play Black/);
    // A link from before room ids still finds its room on a single server.
    const olderLink = playerLink.replace(/&room=.*$/, '');
    const late = launch(desktopProgram, ['--join', olderLink, '--window', '320x240'], env);
    programs.push(late);
    await windowTitled(/you watch/, env);
    assert.match(late.out, /you watch the game/);
    const title = (id) => run('xdotool', ['getwindowname', id], env).out;
    const titled = (id, pattern, what) => waitFor(() => pattern.test(title(id)), what + ': ' + pattern);
    const key = (id, ...names) => run('xdotool', ['key', '--delay', '80', '--window', id, ...names], env);

    key(hostWindow, 'e');
    await sleep(1500);
    key(hostWindow, 'minus', 'minus', 'minus', 'minus');
    await sleep(300);
    key(hostWindow, 'space');
    await sleep(1200);
    key(guestWindow, 'F5');
    await sleep(500);
    assert.match(title(guestWindow), /no two-player game/, 'the guest switched two-player mode on');
    key(hostWindow, 'F5');
    await titled(guestWindow, /you play Black, White to move, connected/, 'the guest');
    // Black's keys on White's turn do nothing; White from C3 to B1.
    key(guestWindow, 'Up', 'Return');
    await sleep(500);
    assert.match(title(hostWindow), /White to move/);
    key(hostWindow, 'Up', 'Up', 'Left', 'Return');
    await titled(guestWindow, /Black to move/, 'the guest');
    await titled(hostWindow, /Black to move/, 'the host');
    // Black from B1 to A2 by its keys.
    key(guestWindow, 'Left', 'Down', 'Return');
    await titled(hostWindow, /White to move/, 'the host');
    await titled(guestWindow, /White to move/, 'the guest');
    await sleep(500);

    host.child.kill('SIGTERM');
    assert.equal(await Promise.race([host.exited, sleep(5000).then(() => 'running')]), 0, host.err);
    // The guest met every check to the host's last and has the game to itself.
    await titled(guestWindow, /you play Black, .*the game is yours/, 'the guest at the end');
    for (const follower of [guest, late]) {
      await waitFor(() => /play on alone/.test(follower.out), 'the end on a follower');
      assert.doesNotMatch(follower.out + follower.err, /another course|refused|late/);
      const met = (follower.err.match(/reached the recorded state/g) || []).length;
      assert.ok(met >= 5, 'checks met: ' + met + '\n' + follower.err);
    }
    for (const follower of [guest, late]) {
      follower.child.kill('SIGTERM');
      assert.equal(await Promise.race([follower.exited, sleep(5000).then(() => 'running')]), 0);
    }
    assert.doesNotMatch(server.err, /play=|watch=/, 'the server logs no links');
  } finally {
    for (const program of programs) if (program.child.exitCode === null) program.child.kill();
    server.child.kill();
    xvfb.kill();
  }
});
