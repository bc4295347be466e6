// Figures of the web page in headless Chromium, for the maintainers' notes
// (the browser test times nothing), on each of a few screens: the time from
// navigation to the first frame on a first visit and on a reload, the bytes
// a first visit downloads from a plain server, the CPU time of all the
// browser's processes idle on the title menu (and, beside it, with a blank
// page), and the time from a cursor key to the changed canvas over many
// presses at random moments.
//   node measurePage.mjs PAGE-DIR [PRESSES] [SCREEN] [QUERY]   (SCREEN: a word of its
//   name; QUERY the page's, ?canvas=webgl or ?canvas=2d to choose how it draws)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const pageDir = process.argv[2];
const presses = Number(process.argv[3] || 200);
const only = process.argv[4] || '';
const pageQuery = process.argv[5] || '';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TICKS = 100; // clock ticks a second of /proc's CPU times
const IDLE_SETTLE = 30; // seconds on the title menu before its idle cost is taken
const BLANK_SETTLE = 5; // seconds of a blank page after the browser's start before its cost is taken

const SCREENS = [
  { name: 'desktop 1280 x 800', viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
  { name: 'desktop 1920 x 1080 at ratio 2', viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 2 },
  { name: 'phone 390 x 844 portrait at ratio 3', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    hasTouch: true, isMobile: true },
  { name: 'tablet 1024 x 768 at ratio 2', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2,
    hasTouch: true, isMobile: true },
];

function serve() {
  return new Promise((resolve) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', pageDir], { stdio: ['ignore', 'pipe', 'ignore'] });
    let seen = '';
    server.stdout.on('data', (data) => {
      seen += data;
      const port = /port (\d+)/.exec(seen);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
  });
}

// The browser's process and every process below it.
function processTree(pid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const found = [pid];
  const walk = (p) => {
    for (const c of children.get(p) || []) {
      found.push(c);
      walk(c);
    }
  };
  walk(pid);
  return found;
}

function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

async function cpuShare(pids, seconds) {
  const before = pids.map(cpuTicks);
  await sleep(seconds * 1000);
  const after = pids.map(cpuTicks);
  return after.reduce((sum, t, i) => sum + t - before[i], 0) / TICKS / seconds;
}

// Milliseconds from a key's press to the first animation frame whose canvas
// differs in the area `square` (canvas pixels), which nothing but the key
// changes: the square the cursor steps onto. The square is read through the
// page's own canvases, which costs the page little; a copy of the whole
// canvas (drawImage of a large one) would itself hold the page up for
// milliseconds at every look.
async function armKeyTimer(page, square) {
  await page.evaluate((square) => {
    const pixel = () => window.korvelan.pixels(square.x, square.y, square.w, square.h);
    const differs = (a, b) => {
      for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return true;
      return false;
    };
    const before = pixel();
    window.keyTimed = new Promise((resolve) => {
      window.addEventListener('keydown', () => {
        const pressed = performance.now();
        // Looked at once the frame's own drawing is done.
        const look = () => {
          if (differs(pixel(), before)) {
            resolve(performance.now() - pressed);
          } else if (performance.now() - pressed > 2000) {
            resolve(Infinity);
          } else {
            requestAnimationFrame(() => setTimeout(look));
          }
        };
        requestAnimationFrame(() => setTimeout(look));
      }, { once: true, capture: true });
    });
  }, square);
}

// The canvas area of board square (column, row) of the EGA board of 8 x 8
// (squares of 48 x 43.75 pointer pixels).
function squareArea(page, column, row) {
  return page.evaluate(([column, row]) => {
    const canvas = document.getElementById('screen');
    const w = canvas.width;
    const h = canvas.height;
    const pw = w * 3 >= h * 4 ? Math.floor((h * 4 + 1) / 3) : w;
    const ph = w * 3 >= h * 4 ? h : Math.floor((w * 3 + 2) / 4);
    const x = Math.floor((w - pw) / 2 + (column - 1) * 48 * pw / 640);
    const y = Math.floor((h - ph) / 2 + (row - 1) * 43.75 * ph / 350);
    return { x, y, w: Math.floor(48 * pw / 640), h: Math.floor(43 * ph / 350) };
  }, [column, row]);
}

// The `count` largest values, largest first.
function slowest(values, count) {
  return [...values].sort((a, b) => b - a).slice(0, count);
}

function middle(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const { server, url } = await serve();
try {
  let total = 0;
  let packed = 0;
  for (const file of fs.readdirSync(pageDir)) {
    const bytes = fs.readFileSync(path.join(pageDir, file));
    total += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`the page's files: ${(total / 1024).toFixed(1)} KB, ${(packed / 1024).toFixed(1)} KB with gzip -9`);
  for (const screen of SCREENS.filter((s) => s.name.includes(only))) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvelan-measure-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      viewport: screen.viewport, deviceScaleFactor: screen.deviceScaleFactor,
      hasTouch: Boolean(screen.hasTouch), isMobile: Boolean(screen.isMobile),
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
    });
    try {
      const browserPid = Number(fs.readdirSync('/proc').find((name) => {
        try {
          const line = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
          return line.includes(profile) && !line.includes('--type=');
        } catch {
          return false;
        }
      }));
      const page = context.pages()[0] || (await context.newPage());
      // What the browser costs with nothing on its page (headless Chromium
      // keeps a renderer of its own interface running too): part of every
      // idle figure below, and none of it the page's.
      await sleep(BLANK_SETTLE * 1000);
      const blank = await cpuShare(processTree(browserPid), 10);
      const firstFrame = async () => {
        await page.waitForFunction(() => window.korvelan && window.korvelan.framesShown > 0);
        return page.evaluate(() => window.korvelan.firstFrameAt);
      };
      const bodies = [];
      const counting = (response) => bodies.push(response.body().then((b) => b.length, () => 0));
      page.on('response', counting);
      await page.goto(url + pageQuery);
      const first = await firstFrame();
      await page.evaluate(() => navigator.serviceWorker.ready);
      page.off('response', counting);
      const downloaded = (await Promise.all(bodies)).reduce((sum, n) => sum + n, 0);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();
      const again = await firstFrame();
      await sleep(1500);
      await page.keyboard.press('e');
      // The browser goes on compiling the program's faster code in the
      // background for a while after a load: idle is what the page costs
      // once that is done, not the load's own work.
      await sleep(IDLE_SETTLE * 1000);
      const idle = await cpuShare(processTree(browserPid), 10);
      await page.keyboard.press('Space');
      await sleep(1500);
      const squares = [await squareArea(page, 4, 5), await squareArea(page, 5, 5)];
      const times = [];
      for (let i = 0; i < presses; ++i) {
        await armKeyTimer(page, squares[i % 2]);
        await page.keyboard.press(i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight');
        times.push(await page.evaluate(() => window.keyTimed));
        await sleep(40 + Math.random() * 200);
      }
      console.log(`${screen.name}: first frame ${first.toFixed(0)} ms, on a reload ${again.toFixed(0)} ms; ` +
        `downloaded ${(downloaded / 1024).toFixed(1)} KB; idle on the title menu (after ${IDLE_SETTLE} s) ${(idle * 100).toFixed(1)}% ` +
        `of a core (a blank page ${(blank * 100).toFixed(1)}%); key to changed canvas median ${middle(times).toFixed(0)} ms, ` +
        `slowest ${slowest(times, 3).map((t) => t.toFixed(0)).join(', ')} ms over ${presses} presses; drawn with ` +
        `${await page.evaluate(() => window.korvelan.renderer || '2d')}`);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.kill();
}
