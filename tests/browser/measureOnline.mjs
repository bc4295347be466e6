// Figures of online sessions on loopback, for the maintainers' notes (the
// browser test times nothing): a guest's cursor key to the changed canvas on
// the guest's own page, through the host and back, over many presses; and
// how long a watcher who joins a ten-minute session takes to catch up.
//   node measureOnline.mjs PAGE-DIR SERVER HEADLESS [PRESSES]
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [pageDir, serverProgram, headless] = process.argv.slice(2, 5);
const presses = Number(process.argv[5] || 40);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const FLAGS = ['--disable-gpu', '--autoplay-policy=no-user-gesture-required',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(serverProgram, ['--listen', '127.0.0.1:0', '--page', pageDir],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    let seen = '';
    child.stderr.on('data', (data) => {
      seen += data;
      const found = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (found) resolve({ child, url: found[1] });
    });
    child.on('exit', () => reject(new Error('no server: ' + seen)));
  });
}

async function open(browser, url) {
  const page = await (await browser.newContext({ viewport: { width: 800, height: 640 } })).newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.korvelan && window.korvelan.framesShown > 0);
  return page;
}

const view = (page) => page.evaluate(() => window.Module._korvelanOnlineView());

// The canvas's pixel at the middle of a square of the EGA 4 x 4 board, on
// every frame the browser shows, from the moment of the key.
function watchSquare(page, column) {
  return page.evaluate((column) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const w = canvas.width;
    const h = canvas.height;
    const pw = w * 3 >= h * 4 ? Math.floor((h * 4 + 1) / 3) : w;
    const ph = w * 3 >= h * 4 ? h : Math.floor((w * 3 + 2) / 4);
    const x = Math.floor((w - pw) / 2 + ((column - 1) * 48 + 24) * pw / 640);
    const y = Math.floor((h - ph) / 2 + (3 * 38 + 4) * ph / 350);
    const pixel = () => window.korvelan.pixels(x, y, 1, 1).join(',');
    const before = pixel();
    let start = 0;
    canvas.addEventListener('keydown', () => { start = performance.now(); }, { once: true, capture: true });
    // Looked at once each frame's own drawing is done: a look in the frame's
    // callbacks would come before the page's picture of that same frame.
    const look = () => {
      if (start && pixel() !== before) {
        resolve(performance.now() - start);
        return;
      }
      requestAnimationFrame(() => setTimeout(look));
    };
    requestAnimationFrame(() => setTimeout(look));
    window.korvelanReady = true;
  }), column);
}

async function keyLatency(browser, server) {
  const host = await open(browser, server.url);
  await host.click('#online');
  await host.click('#invite');
  await host.waitForFunction(() => document.getElementById('playerLink').value !== '');
  const guest = await open(browser, await host.inputValue('#playerLink'));
  // A follower that runs ahead of its margin must still meet every line in time.
  const troubles = [];
  guest.on('console', (message) => {
    if (/late|another course|refused|cannot be followed/.test(message.text())) troubles.push(message.text());
  });
  await host.focus('#screen');
  await host.keyboard.press('e');
  await sleep(1500);
  for (const key of ['Minus', 'Minus', 'Minus', 'Minus']) await host.keyboard.press(key);
  await sleep(300);
  await host.keyboard.press('Space');
  await sleep(1200);
  await host.keyboard.press('F5');
  // White's first move at B1; Black's cursor then walks along row 4.
  for (const key of ['ArrowUp', 'ArrowUp', 'ArrowLeft', 'Enter']) await host.keyboard.press(key);
  await guest.waitForFunction(() => (window.Module._korvelanOnlineView() & 3) === 2);
  await guest.focus('#screen');
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown']) {
    await guest.keyboard.press(key);
    await sleep(200);
  }
  await sleep(500);
  const times = [];
  let column = 2;
  for (let i = 0; i < presses; ++i) {
    const right = column < 4 && (i % 6 < 3 || column === 1);
    const next = right ? column + 1 : column - 1;
    await guest.evaluate(() => { window.korvelanReady = false; });
    const seen = watchSquare(guest, next);
    await guest.waitForFunction(() => window.korvelanReady === true);
    // A moment of its own for each press, as a player's keys come.
    await sleep(150 + Math.random() * 150);
    await guest.keyboard.press(right ? 'ArrowRight' : 'ArrowLeft');
    times.push(await seen);
    column = next;
    await sleep(250);
  }
  if ((await view(host)) !== 6) throw new Error('the game left Black\'s turn');
  times.sort((a, b) => a - b);
  const checks = await guest.evaluate(() => window.korvelan.online.checksMet);
  console.log(`a guest's key to its changed canvas, ${times.length} presses: median ` +
    `${times[times.length >> 1].toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms; ` +
    `the guest met ${checks} checks, with ${troubles.length} lines late or met differently`);
  for (const trouble of troubles) console.log(`  ${trouble}`);
}

// A ten-minute session: the demonstration plays game after game with the
// pointer moved every second, and a check at its end made by the headless
// program. A page on the server's origin plays the host and sends it.
async function catchUp(browser, server) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvelan-catchup-'));
  const lines = ['time-of-day 12:00:00', 'retrace on', 'mouse on', '500 key e', '2000 key Space', '3000 key a'];
  for (let t = 4000; t <= 600000; t += 1000) lines.push(`${t} mouse ${300 + (t / 1000) % 40} 200 0`);
  lines.push('600000 state');
  fs.writeFileSync(path.join(dir, 'long.script'), lines.join('\n') + '\n');
  const result = spawnSync(headless, ['--out', dir, path.join(dir, 'long.script')], { encoding: 'utf8' });
  const state = result.stdout.trim().split('\n').pop();
  lines[lines.length - 1] = '600000 check ' + state;
  const stream = lines;
  const sender = await (await browser.newContext()).newPage();
  await sender.goto(server.url + 'korvelan.webmanifest');
  const watch = await sender.evaluate((stream) => new Promise((resolve) => {
    const ws = new WebSocket(location.origin.replace('http', 'ws') + '/session');
    ws.onopen = () => ws.send('host');
    ws.onmessage = (event) => {
      const words = String(event.data).split(' ');
      if (words[0] === 'room') window.watch = words[2];
      if (words[0] === 'at') {
        for (const line of stream) ws.send('line ' + line);
        resolve(window.watch);
      }
    };
  }), stream);
  await sleep(500);
  const watcher = await (await browser.newContext({ viewport: { width: 800, height: 640 } })).newPage();
  const started = Date.now();
  await watcher.goto(server.url + '#watch=' + watch);
  await watcher.waitForFunction(() => window.korvelan.online && window.korvelan.online.checksMet > 0,
    null, { timeout: 60000, polling: 10 });
  const loaded = await watcher.evaluate(() => {
    const timing = performance.getEntriesByType('navigation')[0];
    return timing ? timing.loadEventEnd : 0;
  });
  const total = Date.now() - started;
  const faults = await watcher.evaluate(() => window.korvelan.online.faults.length);
  console.log(`a watcher joining a 10-minute session (${stream.length} lines): at the end's check ` +
    `${total} ms after it opened the link, ${(total - loaded).toFixed(0)} ms after its page had loaded; ` +
    `${faults} differing checks`);
  fs.rmSync(dir, { recursive: true, force: true });
}

const server = await startServer();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
try {
  await keyLatency(browser, server);
  await catchUp(browser, server);
} finally {
  await browser.close();
  server.child.kill();
}
