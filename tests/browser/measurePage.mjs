// Figures of the web page in headless Chromium, for the maintainers' notes
// (the browser test times nothing): the time from navigation to the first
// frame, the CPU time of the page's renderer process on the notice, idle on
// the title menu and during a demonstration, and the frames shown a second meanwhile.
//   node measurePage.mjs PAGE-DIR
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const pageDir = process.argv[2];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TICKS = 100; // clock ticks a second of /proc's CPU times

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

// The processes below `pid`, with their command lines.
function descendants(pid) {
  const all = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name));
  const children = new Map();
  for (const name of all) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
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
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

async function cpuShare(pids, seconds) {
  const before = pids.map(cpuTicks);
  await sleep(seconds * 1000);
  const after = pids.map(cpuTicks);
  return after.reduce((sum, t, i) => sum + t - before[i], 0) / TICKS / seconds;
}

const { server, url } = await serve();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvelan-measure-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  viewport: { width: 960, height: 760 },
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
  const firstFrames = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(url + '?' + i);
    await page.waitForFunction(() => window.korvelan && window.korvelan.framesShown > 0);
    firstFrames.push(await page.evaluate(() => window.korvelan.firstFrameAt));
  }
  console.log('navigation to first frame, ms:', firstFrames.map((t) => t.toFixed(1)).join(' '));
  await sleep(1500);
  const renderers = descendants(browserPid).filter((pid) =>
    fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer'));
  const notice = await cpuShare(renderers, 10);
  console.log(`renderer CPU on the notice (text mode): ${(notice * 100).toFixed(1)}% of a core`);
  await page.keyboard.press('e');
  await sleep(3000);
  const idle = await cpuShare(renderers, 10);
  console.log(`renderer CPU idle on the title menu: ${(idle * 100).toFixed(1)}% of a core`);
  await page.keyboard.press('Space');
  await sleep(1500);
  await page.keyboard.press('F3');
  await sleep(1000);
  const framesBefore = await page.evaluate(() => window.korvelan.framesShown);
  const demo = await cpuShare(renderers, 10);
  const framesAfter = await page.evaluate(() => window.korvelan.framesShown);
  console.log(`during a demonstration: renderer CPU ${(demo * 100).toFixed(1)}% of a core, ` +
    `${((framesAfter - framesBefore) / 10).toFixed(1)} frames shown a second`);
} finally {
  await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
