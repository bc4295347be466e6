// An online game in real browsers: korvelan-server on 127.0.0.1 and three
// headless Chromium pages, the host, its guest and a watcher who joins late.
// The two players play a whole two-player game on the 4 x 4 board, by keys
// and by clicks, each on its own turn; the guest's move on White's turn does
// nothing; the guest's connection is cut and resumes; at the end every
// machine has met the host's checks, the three canvases show a frame of the
// headless replay of the stream, and the stream replays headless to the
// host's final state. A page from a plain static server says online play
// needs korvelan-server. Behind HAProxy and two servers, a room's pages all
// reach the server that holds it.
//   node --test onlineTest.mjs   with KORVELAN_PAGE, KORVELAN_SERVER,
//   KORVELAN_HEADLESS, KORVELAN_COMPARE and KORVELAN_WORK in the environment
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import test from 'node:test';
import { chromium } from 'playwright-core';
import { has, startHaproxy } from '../online/haproxy.mjs';
import { grabCanvas } from './canvasPixels.mjs';
import { squarePoint } from './pagePoint.mjs';

const pageDir = process.env.KORVELAN_PAGE;
const serverProgram = process.env.KORVELAN_SERVER;
const headless = process.env.KORVELAN_HEADLESS;
const compare = process.env.KORVELAN_COMPARE;
const work = path.join(process.env.KORVELAN_WORK, 'online');

const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A program that prints its address once it listens on a free port of 127.0.0.1.
function start(command, args, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    const look = (data) => {
      seen += data;
      const found = pattern.exec(seen);
      if (found) resolve({ child, url: found[1], log: () => seen });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', () => reject(new Error(command + ' did not start: ' + seen)));
  });
}

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  return { status: result.status, out: (result.stdout || '') + (result.stderr || '') };
}

// A way to the server on a port of its own whose connections can be cut, as
// a network that fails would.
function relay(target) {
  return new Promise((resolve) => {
    const sockets = new Set();
    const proxy = net.createServer((socket) => {
      const onward = net.connect(Number(new URL(target).port), '127.0.0.1');
      for (const s of [socket, onward]) {
        // Each small message goes on as it comes, as the server sends it: one
        // held back until the one before is acknowledged would come a delayed
        // acknowledgement late, 40 ms.
        s.setNoDelay(true);
        sockets.add(s);
        s.on('close', () => sockets.delete(s));
        s.on('error', () => {});
      }
      socket.pipe(onward);
      onward.pipe(socket);
    });
    proxy.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${proxy.address().port}/`,
      cut: () => { for (const s of sockets) s.destroy(); },
      close: () => proxy.close(),
    }));
  });
}

async function until(page, predicate, argument, what) {
  try {
    await page.waitForFunction(predicate, argument, { timeout: 15000, polling: 50 });
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify(window.korvelan.online)).catch(() => '');
    assert.fail('waited in vain: ' + what + '\n' + state.slice(0, 2000));
  }
}

const online = (page) => page.evaluate(() => {
  const o = window.korvelan.online;
  return { connection: o.connection, seat: o.seat, received: o.received.length,
    recording: o.recording.length, checksMet: o.checksMet, faults: o.faults.slice(),
    following: o.following, view: window.Module._korvelanOnlineView() };
});

async function click(page, column, row) {
  const point = await squarePoint(page, column, row);
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
  await sleep(80);
  await page.mouse.up();
}

async function keys(page, names) {
  for (const name of names) {
    await page.keyboard.press(name);
    await sleep(60);
  }
}

// The side to move, as the page's machine has it (1 White, 2 Black).
const side = async (page) => (await online(page)).view & 3;

test('an online game between two pages, with a watcher', async (t) => {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const server = await start(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir],
    /(http:\/\/127\.0\.0\.1:\d+\/)/);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
  let guestWay = null;
  try {
    const pages = [];
    const errors = [];
    const open = async (url) => {
      const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
      const page = await context.newPage();
      page.on('pageerror', (error) => errors.push(error.message));
      page.on('console', (message) => {
        if (/late|another course|refused/.test(message.text())) errors.push(message.text());
      });
      await page.goto(url);
      await until(page, () => window.korvelan && window.korvelan.framesShown > 0, null,
        'the first frame of ' + url.replace(/#.*/, ''));
      pages.push(page);
      return { page, context };
    };

    const { page: host } = await open(server.url);
    await host.click('#online');
    await host.click('#invite');
    await until(host, () => document.getElementById('playerLink').value !== '', null, 'the links');
    const playerLink = await host.inputValue('#playerLink');
    const watchLink = await host.inputValue('#watchLink');
    const roomId = /#play=[A-Za-z0-9_-]{22}&room=([A-Za-z0-9_-]{22})$/.exec(playerLink)?.[1];
    assert.ok(roomId, 'the player link names its room: ' + playerLink.replace(/#.*/, ''));
    assert.match(watchLink, new RegExp(`#watch=[A-Za-z0-9_-]{22}&room=${roomId}$`));
    assert.doesNotMatch(await host.textContent('#status'), /play=|watch=/, 'the links are not announced');

    // The guest reaches the server through a relay that can be cut.
    guestWay = await relay(server.url);
    const { page: guest } = await open(playerLink.replace(server.url, guestWay.url));
    await until(guest, () => window.korvelan.online.seat === 'black', null, 'the guest seated as Black');

    await t.test('the host starts a two-player game on the 4 x 4 board', async () => {
      await host.focus('#screen');
      await host.keyboard.press('e');
      await sleep(1500);
      await keys(host, ['Minus', 'Minus', 'Minus', 'Minus']);
      await sleep(300);
      await host.keyboard.press('Space');
      await sleep(1200);
      // The guest's F5 is the host's to give.
      await guest.focus('#screen');
      await guest.keyboard.press('F5');
      await sleep(300);
      assert.equal((await online(host)).view & 4, 0, 'the guest switched two-player mode on');
      await host.keyboard.press('F5');
      await until(guest, () => (window.Module._korvelanOnlineView() & 4) !== 0, null,
        'two-player mode on the guest\'s machine');
    });

    await t.test('each plays on its own turn only', async () => {
      // White's turn: the guest's click and Enter do nothing.
      await click(guest, 2, 1);
      await keys(guest, ['ArrowUp', 'Enter']);
      await sleep(400);
      assert.equal(await side(host), 1, 'the guest played on White\'s turn');
      // White by keys from C3, Black by a click, White by a click.
      await keys(host, ['ArrowUp', 'ArrowUp', 'ArrowLeft', 'Enter']);
      await until(guest, () => (window.Module._korvelanOnlineView() & 3) === 2, null, 'White\'s first move');
      // Black's turn now: the host's own click does nothing.
      await click(host, 1, 2);
      await sleep(300);
      assert.equal(await side(host), 2, 'the host played on Black\'s turn');
      await click(guest, 1, 2);
      await until(host, () => (window.Module._korvelanOnlineView() & 3) === 1, null, 'Black\'s click');
      await click(host, 1, 3);
      await until(guest, () => (window.Module._korvelanOnlineView() & 3) === 2, null, 'White\'s click');
    });

    let watcher;
    await t.test('a watcher joins late and catches up', async () => {
      ({ page: watcher } = await open(watchLink));
      await until(watcher, () => window.korvelan.online.seat === 'watcher', null, 'the watcher seated');
      const lines = (await online(host)).recording;
      await until(watcher, (n) => window.korvelan.online.received.length >= n &&
        (window.Module._korvelanOnlineView() & 3) === 2, lines, 'the watcher caught up');
    });

    await t.test('the guest\'s connection is cut and resumes', async () => {
      guestWay.cut();
      await until(guest, () => window.korvelan.online.connection !== 'connected', null, 'the cut');
      // White waits; Black's move is made once the guest is back.
      await until(guest, () => window.korvelan.online.connection === 'connected', null, 'the guest back');
      await guest.focus('#screen');
      // Black from A3 (where White's click left the cursor) to D3 by keys.
      await keys(guest, ['ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter']);
      await until(host, () => (window.Module._korvelanOnlineView() & 3) === 1, null, 'Black\'s keys');
      await click(host, 4, 2);
      await until(host, () => (window.Module._korvelanOnlineView() & 3) === 2, null, 'White\'s last');
      await click(guest, 3, 4);
      await until(host, () => (window.Module._korvelanOnlineView() & 3) === 1, null, 'Black\'s last');
    });

    await t.test('the host ends the stream; every machine met its checks and shows the replay\'s frame', async () => {
      await sleep(800);
      const saved = host.waitForEvent('download');
      await host.click('#record');
      const recording = path.join(work, 'host.script');
      await (await saved).saveAs(recording);
      for (const page of [guest, watcher]) {
        await until(page, () => window.korvelan.online.ended, null, 'the stream\'s end');
      }
      const stream = await host.evaluate(() => window.korvelan.online.recording);
      const checks = stream.filter((line) => / check /.test(line)).length;
      assert.ok(checks >= 6, 'a check after every move: ' + checks);
      for (const page of [guest, watcher]) {
        const state = await online(page);
        assert.deepEqual(state.faults, []);
        assert.equal(state.received, stream.length);
        assert.equal(state.checksMet, checks);
      }
      assert.deepEqual((await online(host)).faults, []);

      // The stream is the recording without its comment.
      const file = fs.readFileSync(recording, 'utf8').trimEnd().split('\n').filter((l) => !l.startsWith('#'));
      assert.deepEqual(file, stream);
      const last = stream.length - 1;
      const clockOf = (line) => Number(line.split(' ')[0].slice(1));
      const end = clockOf(stream[last]);
      const lastInput = clockOf(stream[last - 1]);
      const shots = [];
      for (let clock = lastInput + 11932; clock <= end; clock += 11932) shots.push(`@${clock} shot frames/${clock}.png`);
      const lines = [...stream.slice(0, last), ...shots, '@' + end + ' state', stream[last]];
      fs.writeFileSync(path.join(work, 'stream.script'), lines.join('\n') + '\n');
      const replay = run(headless, ['--out', work, path.join(work, 'stream.script')]);
      assert.equal(replay.status, 0, replay.out);
      const final = JSON.parse(replay.out.trim().split('\n').pop());
      assert.deepEqual(final.board, ['BWBW', 'BWBW', 'WBBB', 'WWBB']);
      const frames = fs.readdirSync(path.join(work, 'frames')).map((f) => path.join(work, 'frames', f));
      for (const [name, page] of [['host', host], ['guest', guest], ['watcher', watcher]]) {
        const png = path.join(work, name + '.png');
        let result;
        for (let attempt = 0; attempt < 5; ++attempt) {
          await grabCanvas(page, png);
          result = run(compare, [png, ...frames]);
          if (result.status === 0) break;
          await sleep(300);
        }
        assert.equal(result.status, 0, name + ': ' + result.out);
      }
    });

    assert.deepEqual(errors, []);
    assert.doesNotMatch(server.log(), /play=|watch=/);
  } finally {
    await browser.close();
    if (guestWay) {
      guestWay.cut();
      guestWay.close();
    }
    server.child.kill();
  }
});

test('a page from a static server: online play needs korvelan-server', async () => {
  const server = await start('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', pageDir], /port (\d+)/);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.url}/`);
    await page.click('#online');
    await page.click('#invite');
    await until(page, () => /needs korvelan-server/.test(document.getElementById('status').textContent),
      null, 'the notice');
    assert.equal(await page.isHidden('#invite'), true);
    await page.waitForFunction(() => window.korvelan.framesShown > 0, null, { timeout: 10000 });
  } finally {
    await browser.close();
    server.child.kill();
  }
});

test('a host whose room id another room holds makes up another', async () => {
  const server = await start(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir],
    /(http:\/\/127\.0\.0\.1:\d+\/)/);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
  try {
    const hosts = [];
    for (let i = 0; i < 2; ++i) {
      const context = await browser.newContext();
      // The first id each page makes up is the same.
      await context.addInitScript(() => {
        const random = crypto.getRandomValues.bind(crypto);
        let first = true;
        crypto.getRandomValues = (array) => {
          if (!first || array.length !== 16) return random(array);
          first = false;
          return array.fill(7);
        };
      });
      const page = await context.newPage();
      await page.goto(server.url);
      await until(page, () => window.korvelan && window.korvelan.framesShown > 0, null, 'the first frame');
      await page.click('#online');
      await page.click('#invite');
      await until(page, () => document.getElementById('playerLink').value !== '', null, 'the links');
      hosts.push(/&room=([A-Za-z0-9_-]{22})$/.exec(await page.inputValue('#playerLink'))[1]);
    }
    assert.equal(hosts[0], 'BwcHBwcHBwcHBwcHBwcHBw');
    assert.notEqual(hosts[1], hosts[0]);
    assert.match(server.log(), /room 2: opened/);
  } finally {
    await browser.close();
    server.child.kill();
  }
});

test('pages through HAProxy: the room, its guest and its watcher in one of two servers, and the host back there',
  { skip: !(has('haproxy') && has('openssl')) && 'no HAProxy' }, async () => {
    const servers = [];
    let proxy = null;
    let hostWay = null;
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
    try {
      for (let i = 0; i < 2; ++i) {
        servers.push(await start(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir,
          '--proxy', '127.0.0.1'], /(http:\/\/127\.0\.0\.1:\d+\/)/));
      }
      proxy = await startHaproxy(servers.map((server) => ({ port: Number(new URL(server.url).port) })));
      const direct = `https://127.0.0.1:${proxy.tls}/`;
      // The host reaches HAProxy through a relay that can be cut.
      hostWay = await relay(direct);
      const hostUrl = hostWay.url.replace('http:', 'https:');
      // The certificate is the test's own.
      const context = await browser.newContext({ ignoreHTTPSErrors: true });
      const sessions = [];
      const open = async (url) => {
        const page = await context.newPage();
        page.on('websocket', (socket) => sessions.push(socket.url()));
        await page.goto(url);
        await until(page, () => window.korvelan && window.korvelan.framesShown > 0, null, 'the first frame');
        return page;
      };
      const host = await open(hostUrl);
      await host.click('#online');
      await host.click('#invite');
      await until(host, () => document.getElementById('playerLink').value !== '', null, 'the links');
      const guest = await open((await host.inputValue('#playerLink')).replace(hostUrl, direct));
      await until(guest, () => window.korvelan.online.seat === 'black', null, 'the guest seated as Black');
      const watcher = await open((await host.inputValue('#watchLink')).replace(hostUrl, direct));
      await until(watcher, () => window.korvelan.online.seat === 'watcher', null, 'the watcher seated');
      const streamed = async () => {
        const lines = (await online(host)).recording;
        for (const page of [guest, watcher]) {
          await until(page, (n) => window.korvelan.online.received.length >= n, lines, 'the host\'s stream');
        }
      };
      await streamed();

      // The host's connection is cut: it comes back to its room, and its
      // next lines reach the others.
      hostWay.cut();
      await until(host, () => window.korvelan.online.connection !== 'connected', null, 'the cut');
      await until(host, () => window.korvelan.online.connection === 'connected', null, 'the host back');
      const before = (await online(host)).recording;
      await host.focus('#screen');
      await host.keyboard.press('ArrowDown');
      await until(host, (n) => window.korvelan.online.recording.length > n, before, 'the key recorded');
      await streamed();

      // Every page's session named the room, as its links do.
      const roomId = /&room=([A-Za-z0-9_-]{22})$/.exec(await host.inputValue('#playerLink'))[1];
      const session = (base) => base.replace('https:', 'wss:') + 'session?room=' + roomId;
      assert.deepEqual(sessions, [session(hostUrl), session(direct), session(direct), session(hostUrl)]);
      // One server holds the room and seated both; the other saw none of it.
      const holders = servers.filter((server) => /room 1: opened/.test(server.log()));
      assert.equal(holders.length, 1, servers.map((server) => server.log()).join('\n'));
      for (const event of ['guest seated as Black', 'watcher in', 'host away', 'host back'])
        assert.match(holders[0].log(), new RegExp('room 1: ' + event));
      for (const server of servers) assert.doesNotMatch(server.log(), /play=|watch=|room=/);
    } finally {
      await browser.close();
      if (hostWay) {
        hostWay.cut();
        hostWay.close();
      }
      if (proxy) proxy.stop();
      for (const server of servers) server.child.kill();
    }
  });
