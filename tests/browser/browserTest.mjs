// The web page in a real browser: Debian's Chromium, headless, driven through
// the DevTools protocol. Real key presses, clicks and taps go to the page;
// the canvas's pixels are compared with the headless program's frames around
// the same moments, with the browser letting the sound play from the start as
// the desktop does (the comparer takes the best of the frames all through a
// moment, which covers what moves with real time: the menu's twinkling frame
// and the text cursor's blink); the samples the page hands to Web Audio are
// checked for the chime and the computer's flash tones; a recorded session
// replays headless to the state the page showed; the enhanced keyboard's
// keys type on the order form as the headless program gets them by name; and
// the page starts again from its service worker with the server gone.
//   node --test browserTest.mjs   with KORVELAN_PAGE, KORVELAN_HEADLESS,
//   KORVELAN_COMPARE, KORVELAN_SOUND_CHECK and KORVELAN_WORK in the environment
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { chromium } from 'playwright-core';
import { grabCanvas } from './canvasPixels.mjs';
import { pagePoint } from './pagePoint.mjs';

const pageDir = process.env.KORVELAN_PAGE;
const headless = process.env.KORVELAN_HEADLESS;
const compare = process.env.KORVELAN_COMPARE;
const soundCheck = process.env.KORVELAN_SOUND_CHECK;
const work = process.env.KORVELAN_WORK;

const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A one-line static server on a free port of 127.0.0.1.
function serve(dir = pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    server.stdout.on('data', (data) => {
      seen += data;
      const port = /port (\d+)/.exec(seen);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on('exit', () => reject(new Error('the server did not start: ' + seen)));
  });
}

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  return { status: result.status, out: (result.stdout || '') + (result.stderr || '') };
}

// The headless frames: the same keys and mouse at their times, with frames
// all through the moments the page is looked at.
function reference(name, answer, mouseY) {
  const lines = [];
  for (let t = 300; t <= 1300; t += 50) {
    lines.push(`${t} shot notice/${t}.png`);
    if (t === 1000) lines.push('1000 text notice.txt');
  }
  lines.push(`1500 key ${answer}`);
  for (let t = 1600; t <= 6100; t += 27) lines.push(`${t} shot menu/${t}.png`);
  lines.push('6500 key Space', `6500 mouse 600 ${mouseY}`);
  for (let t = 7500; t <= 10000; t += 50) lines.push(`${t} shot board/${t}.png`);
  lines.push('10100 end');
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'reference.script'), lines.join('\n') + '\n');
  const result = run(headless, ['--out', dir, path.join(dir, 'reference.script')]);
  assert.equal(result.status, 0, result.out);
  return dir;
}

// The canvas against the reference frames in a folder; a slow machine gets a
// few seconds to get there.
async function check(page, name, frames, grab = grabCanvas) {
  const file = path.join(work, name + '.png');
  const pngs = fs.readdirSync(frames).filter((f) => f.endsWith('.png')).map((f) => path.join(frames, f));
  let result;
  for (let attempt = 0; attempt < 10; ++attempt) {
    await grab(page, file);
    result = run(compare, [file, ...pngs]);
    if (result.status === 0) return;
    await sleep(400);
  }
  assert.fail(`the canvas does not show the frame (${name}): ${result.out}`);
}

// The area around the pixels where what the browser shows of the picture's
// canvas (the page's tiles as the compositor puts them together, in device
// pixels) differs from what the page holds, the smallest of a few looks; the
// focus ring, drawn over the picture's edge, is left out. What blinks may
// differ (the browser's picture can be a blink behind in a screenshot); a
// seam or a resampled tile would show along a whole edge or everywhere.
async function shownDiffers(page) {
  let smallest = null;
  for (let attempt = 0; attempt < 10; ++attempt) {
    const box = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      canvas.style.outlineStyle = 'none';
      const r = canvas.getBoundingClientRect();
      return { x: r.left, y: r.top, width: canvas.width / devicePixelRatio, height: canvas.height / devicePixelRatio };
    });
    const shot = await page.screenshot({ clip: box, scale: 'device' });
    const area = await page.evaluate(async (png) => {
      const canvas = document.getElementById('screen');
      canvas.style.outlineStyle = '';
      const held = window.korvelan.pixels(0, 0, canvas.width, canvas.height);
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d');
      context.drawImage(image, 0, 0);
      const shown = context.getImageData(0, 0, copy.width, copy.height).data;
      let left = Infinity;
      let right = -1;
      let top = Infinity;
      let bottom = -1;
      for (let i = 0; i < shown.length; i += 4) {
        if (shown[i] === held[i] && shown[i + 1] === held[i + 1] && shown[i + 2] === held[i + 2]) continue;
        const x = (i / 4) % copy.width;
        const y = Math.floor(i / 4 / copy.width);
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
      return right < 0 ? { w: 0, h: 0 } : { w: right - left + 1, h: bottom - top + 1 };
    }, shot.toString('base64'));
    if (!smallest || area.w * area.h < smallest.w * smallest.h) smallest = area;
    if (smallest.w === 0) break;
    await sleep(150);
  }
  return smallest;
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.korvelan && window.korvelan.framesShown > 0, null,
    { timeout: 10000 });
}

// A copy of the page's files whose times say they have not changed for
// years, as a server that kept old files shows them.
function oldCopy(dir, skip = []) {
  fs.mkdirSync(dir, { recursive: true });
  for (const file of fs.readdirSync(pageDir)) {
    if (!skip.includes(file)) fs.copyFileSync(path.join(pageDir, file), path.join(dir, file));
  }
  makeOld(dir);
}

function makeOld(dir) {
  const old = new Date('2001-01-01T00:00:00Z');
  for (const file of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, file), old, old);
}

// What the page said for a screen reader, from the `from`th announcement on.
async function announced(page, from = 0) {
  return page.evaluate((from) => window.korvelan.announced.slice(from), from);
}

async function waitForAnnouncement(page, pattern, from = 0) {
  await page.waitForFunction(([source, from]) => window.korvelan.announced.slice(from)
    .some((line) => new RegExp(source).test(line)), [pattern.source, from], { timeout: 10000 });
}

// axe-core's findings on the page as it is, one line each.
async function accessibilityFaults(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) {
    await page.addScriptTag({ path: path.join(import.meta.dirname, 'node_modules/axe-core/axe.min.js') });
  }
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join('; ')})`);
}

// The session recorded so far, saved through the page's button.
async function savedRecording(page, file) {
  const saved = page.waitForEvent('download');
  await page.click('#record');
  const download = await saved;
  await download.saveAs(file);
  return fs.readFileSync(file, 'utf8');
}

function sameText(a, b) {
  const lines = (text) => text.split('\n').map((line) => line.trimEnd()).join('\n').trim();
  return lines(a) === lines(b);
}

test('the page in headless Chromium', async (t) => {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const { server, url } = await serve();
  let serverRunning = true;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
  try {
    const ega = reference('ega', 'e', 300);
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    // A page of its own in a browser context of its own, at the notice's
    // display question.
    const openAtTheQuestion = async (viewport) => {
      const own = await browser.newContext({ viewport });
      const visit = await own.newPage();
      visit.on('pageerror', (error) => errors.push(error.message));
      await visit.goto(url);
      await firstFrame(visit);
      await waitForAnnouncement(visit, /Do you want CGA, EGA or VGA/);
      return { own, visit };
    };

    await t.test('EGA: notice, menu and board as the headless frames; keys stay in the game', async () => {
      await page.goto(url + '?capture');
      await firstFrame(page);
      assert.equal(await page.evaluate(() => window.korvelan.renderer), '2d', 'software WebGL is left alone');
      await page.evaluate(() => { window.loadedOnce = true; });
      await sleep(1200);
      await check(page, 'notice-ega', path.join(ega, 'notice'));
      const notice = fs.readFileSync(path.join(ega, 'notice.txt'), 'utf8');
      assert.ok(sameText(await page.evaluate(() => window.korvelan.text), notice));
      // A screen reader hears the notice's words once, without the frame.
      const words = notice.split('\n').map((line) => line.replace(/[\u2500-\u259f]/g, ' ')
        .replace(/ +/g, ' ').trim()).filter((line) => line).join('\n');
      await waitForAnnouncement(page, /Do you want CGA/);
      assert.deepEqual((await announced(page)).filter((line) => /SHAREWARE/.test(line)), [words]);
      assert.equal(await page.textContent('#screenText'), words, 'the live region says it');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await page.keyboard.press('e');
      await sleep(1500);
      await check(page, 'menu-ega', path.join(ega, 'menu'));
      for (const key of ['F5', 'Backspace']) {
        await page.keyboard.press(key);
        await sleep(200);
        assert.equal(await page.evaluate(() => window.korvelan.lastKeyPrevented), true, key);
        assert.equal(await page.evaluate(() => window.loadedOnce === true), true,
          `${key} left the page`);
      }
      await sleep(300);
      await page.keyboard.press('Space');
      await sleep(1500);
      const point = await pagePoint(page, 600, 300, 350);
      await page.mouse.move(point.x, point.y);
      await sleep(500);
      await check(page, 'board-ega', path.join(ega, 'board'));
    });

    await t.test('EGA: a click, the computer\'s reply and its sound', async () => {
      const d3 = await pagePoint(page, 176, 97, 350);
      await page.mouse.move(d3.x, d3.y);
      await sleep(200);
      await page.mouse.down();
      await sleep(150);
      await page.mouse.up();
      await sleep(2500);
      const sound = await page.evaluate(() => {
        const blocks = window.korvelan.captured;
        const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
        let at = 0;
        for (const b of blocks) {
          all.set(b, at);
          at += b.length;
        }
        let text = '';
        const bytes = new Uint8Array(all.buffer);
        for (let i = 0; i < bytes.length; i += 8192) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        }
        return { rate: window.korvelan.sampleRate, data: btoa(text) };
      });
      const raw = path.join(work, 'sound.raw');
      fs.writeFileSync(raw, Buffer.from(sound.data, 'base64'));
      const result = run(soundCheck, [raw, String(sound.rate)]);
      fs.writeFileSync(path.join(work, 'sound.txt'), result.out);
      assert.equal(result.status, 0, result.out);
      console.log(result.out.split('\n').filter((line) => /^(chime|flash)/.test(line)).join('\n'));
    });

    await t.test('a session saved from the page replays headless to the state it showed', async () => {
      const saved = page.waitForEvent('download');
      await page.click('#record');
      const download = await saved;
      const recording = path.join(work, 'session.script');
      await download.saveAs(recording);
      // The replay also shoots its frames through its last second (after its
      // last input and the check of the state it left), just before the
      // recording's end: the canvas is looked at a moment after the recording
      // ended, and the cursor blinks on.
      const lines = fs.readFileSync(recording, 'utf8').trimEnd().split('\n');
      const last = lines.findIndex((line) => /^@\d+ end$/.test(line));
      assert.ok(last > 0 && / check /.test(lines[last - 1]), 'the recording ends with a check and its end');
      const clockOf = (line) => Number(line.split(' ')[0].slice(1));
      const end = clockOf(lines[last]);
      const lastInput = Math.max(0, ...lines.filter((line) => /^@\d+ (key|mouse|check) /.test(line)).map(clockOf));
      const shots = [];
      for (let clock = end - 1193182; clock <= end; clock += 11932) {
        if (clock > lastInput) shots.push(`@${clock} shot replayed/${clock}.png`);
      }
      shots.push(`@${end} shot replayed/${end}.png`);
      lines.splice(last, 0, ...shots);
      fs.writeFileSync(path.join(work, 'session-shot.script'), lines.join('\n') + '\n');
      const replay = run(headless, ['--out', work, path.join(work, 'session-shot.script')]);
      assert.equal(replay.status, 0, replay.out);
      await check(page, 'saved', path.join(work, 'replayed'));
    });

    await t.test('the enhanced keyboard\'s keys reach the game as the headless program gets them', async () => {
      // On the board Alt+Esc is no Esc; the order form shows every code as its
      // character: Ctrl with keypad 7 and the grey Up, Ctrl+PrtSc, Alt with ";",
      // Ctrl+Tab, Alt with keypad Enter, Ctrl with keypad -, Alt held over
      // keypad 6 and 5, "é" with no key of the layout, F11 and F12.
      const dir = path.join(work, 'keys');
      fs.mkdirSync(dir, { recursive: true });
      fs.writeFileSync(path.join(dir, 'keys.script'), [
        '100 key e', '2000 key Space', '3000 key Alt-Esc', '3500 key Esc', '5000 key Esc',
        '6500 key Space', '7000 key Space',
        '7500 key Ctrl-KP7 Ctrl-Up Ctrl-PrtSc Alt-; Ctrl-Tab Alt-KPEnter Ctrl-KP- 41h:00h 82h:00h F11 F12',
        '8000 text keys.txt', '8100 end', ''].join('\n'));
      const result = run(headless, ['--out', dir, path.join(dir, 'keys.script')]);
      assert.equal(result.status, 0, result.out);
      const form = fs.readFileSync(path.join(dir, 'keys.txt'), 'utf8');
      assert.ok(form.includes("w\u00ecr'\u00f6\u00aa\u00c4A\u00e9\u00e0\u00e5"), form);
      const keysContext = await browser.newContext({ viewport: { width: 960, height: 760 } });
      const keysPage = await keysContext.newPage();
      keysPage.on('pageerror', (error) => errors.push(error.message));
      await keysPage.goto(url);
      await firstFrame(keysPage);
      await sleep(500);
      await keysPage.keyboard.press('e');
      await sleep(1500);
      await keysPage.keyboard.press('Space');
      await sleep(1000);
      await keysPage.keyboard.press('Alt+Escape');
      await sleep(500);
      for (const key of ['Escape', 'Escape', 'Space', 'Space']) {
        await keysPage.keyboard.press(key);
        await sleep(key === 'Escape' ? 1500 : 500);
      }
      for (const key of ['Control+Numpad7', 'Control+ArrowUp', 'Control+PrintScreen', 'Alt+Semicolon',
        'Control+Tab', 'Alt+NumpadEnter', 'Control+NumpadSubtract']) {
        await keysPage.keyboard.press(key);
      }
      await keysPage.keyboard.down('Alt');
      await keysPage.keyboard.press('Numpad6');
      await keysPage.keyboard.press('Numpad5');
      await keysPage.keyboard.up('Alt');
      // A character that no key of the US layout has comes as a key event
      // with no position of its own, as on-screen keyboards send it.
      const devTools = await keysContext.newCDPSession(keysPage);
      await devTools.send('Input.dispatchKeyEvent', { type: 'keyDown', key: '\u00e9', text: '\u00e9', code: '' });
      await devTools.send('Input.dispatchKeyEvent', { type: 'keyUp', key: '\u00e9', code: '' });
      for (const key of ['F11', 'F12']) {
        await keysPage.keyboard.press(key);
        assert.equal(await keysPage.evaluate(() => window.korvelan.lastKeyPrevented), true, key);
      }
      await keysPage.waitForFunction((expected) => window.korvelan.text.includes(expected),
        "w\u00ecr'\u00f6\u00aa\u00c4A\u00e9\u00e0\u00e5", { timeout: 5000 }).catch(() => {});
      const live = await keysPage.evaluate(() => window.korvelan.text);
      assert.ok(sameText(live, form), 'the page\'s order form:\n' + live + '\nthe headless program\'s:\n' + form);
      // What an input method types, without a key, comes through the strip's
      // text field, which the "PC keys" button shows on any screen.
      await keysPage.click('#showKeys');
      assert.equal(await keysPage.getAttribute('#showKeys', 'aria-pressed'), 'true');
      await keysPage.focus('#typing');
      await keysPage.keyboard.insertText('\u00a3\u00fc');
      await keysPage.waitForFunction(() => window.korvelan.text.includes('\u00e5\u00a3\u00fc'), null,
        { timeout: 5000 });
      await keysContext.close();
    });

    await t.test('CGA on a wide HiDPI screen, and Ctrl-C ends the program', async () => {
      const cga = reference('cga', 'c', 150);
      const wide = await browser.newContext({ viewport: { width: 1000, height: 540 }, deviceScaleFactor: 1.5 });
      const cgaPage = await wide.newPage();
      cgaPage.on('pageerror', (error) => errors.push(error.message));
      await cgaPage.goto(url);
      await firstFrame(cgaPage);
      const size = await cgaPage.evaluate(() => [document.getElementById('screen').width,
        document.getElementById('screen').getBoundingClientRect().width]);
      assert.equal(size[0], Math.round(size[1] * 1.5), 'the canvas has the screen\'s pixels');
      await sleep(1200);
      await cgaPage.keyboard.press('c');
      await sleep(1500);
      await check(cgaPage, 'menu-cga', path.join(cga, 'menu'));
      await cgaPage.keyboard.press('Space');
      await sleep(1500);
      const point = await pagePoint(cgaPage, 600, 150, 200);
      await cgaPage.mouse.move(point.x, point.y);
      await sleep(500);
      await check(cgaPage, 'board-cga', path.join(cga, 'board'));
      // A canvas far larger than any screen: the picture stays a sane size
      // and the browser scales it on.
      const framesBefore = await cgaPage.evaluate(() => {
        const screen = document.getElementById('screen');
        screen.style.inset = 'auto';
        screen.style.width = '16000px';
        screen.style.height = '11936px';
        return window.korvelan.framesShown;
      });
      await sleep(1000);
      const huge = await cgaPage.evaluate(() => ({
        width: document.getElementById('screen').width,
        height: document.getElementById('screen').height,
        frames: window.korvelan.framesShown,
        heap: Module.HEAPU8.length,
      }));
      assert.ok(huge.width * huge.height <= 4096 * 4096, `canvas ${huge.width} x ${huge.height}`);
      assert.ok(Math.abs(huge.width / huge.height - 16000 / 11936) < 0.01, 'the canvas keeps its shape');
      assert.ok(huge.frames > framesBefore, 'the picture is drawn at the new size');
      assert.ok(huge.heap < 160 << 20, `the program's memory: ${huge.heap} bytes`);
      await cgaPage.evaluate(() => { document.getElementById('screen').removeAttribute('style'); });
      await sleep(500);
      await cgaPage.keyboard.press('Control+c');
      await cgaPage.waitForFunction(() => window.korvelan.ended, null, { timeout: 5000 });
      assert.equal(await cgaPage.isVisible('#again'), true, 'the page offers to start again');
      // Nothing takes events after the end, so none are kept.
      for (let i = 0; i < 50; ++i) {
        await cgaPage.keyboard.press('ArrowRight');
        await cgaPage.mouse.move(point.x + i, point.y);
      }
      assert.equal(await cgaPage.evaluate(() => window.korvelan.queuedEvents()), 0);
      await wide.close();
    });

    // Where the GPU draws the picture (WebGL here is SwiftShader's, which the
    // page would not choose by itself), it shows the same frames; where the
    // browser has no WebGL the page scales in the program, even when asked.
    await t.test('WebGL: notice, menu and board as the headless frames, also after a resize', async () => {
      const gpu = await browser.newContext({ viewport: { width: 900, height: 640 }, deviceScaleFactor: 2 });
      const gpuPage = await gpu.newPage();
      gpuPage.on('pageerror', (error) => errors.push(error.message));
      await gpuPage.goto(url + '?canvas=webgl');
      await firstFrame(gpuPage);
      assert.equal(await gpuPage.evaluate(() => window.korvelan.renderer), 'webgl');
      await sleep(1200);
      await check(gpuPage, 'notice-webgl', path.join(ega, 'notice'));
      await gpuPage.keyboard.press('e');
      await sleep(1500);
      await check(gpuPage, 'menu-webgl', path.join(ega, 'menu'));
      // A picture wider than the window: bars above and below, all black.
      await gpuPage.setViewportSize({ width: 700, height: 760 });
      await sleep(800);
      await check(gpuPage, 'menu-webgl-narrow', path.join(ega, 'menu'));
      await gpuPage.keyboard.press('Space');
      await sleep(1500);
      const point = await pagePoint(gpuPage, 600, 300, 350);
      await gpuPage.mouse.move(point.x, point.y);
      await sleep(500);
      await check(gpuPage, 'board-webgl', path.join(ega, 'board'));
      await gpu.close();

      const without = await browser.newContext({ viewport: { width: 800, height: 600 } });
      await without.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, options) {
          return /webgl/.test(kind) ? null : getContext.call(this, kind, options);
        };
      });
      const flatPage = await without.newPage();
      flatPage.on('pageerror', (error) => errors.push(error.message));
      await flatPage.goto(url + '?canvas=webgl');
      await firstFrame(flatPage);
      assert.equal(await flatPage.evaluate(() => window.korvelan.renderer), '2d');
      await sleep(1200);
      await check(flatPage, 'notice-without-webgl', path.join(ega, 'notice'));
      await without.close();
    });

    // The 2D picture lies on tiles of the canvas: on the screen they meet
    // on whole device pixels, with no seam and no resampling, and there is
    // one tile where the ratio of device pixels has a fraction. At a whole
    // ratio the picture's box is whole pixels, even where the stage is not
    // (a 4:3 stage 390 pixels wide), and its tiles are drawn unfiltered.
    await t.test('2D tiles: the screen shows the picture with no seam and no resampled tile', async () => {
      for (const { viewport, ratio, tiles, unfiltered } of [
        { viewport: { width: 1920, height: 1080 }, ratio: 2, tiles: 12, unfiltered: true },
        { viewport: { width: 900, height: 640 }, ratio: 2, tiles: 4, unfiltered: true },
        { viewport: { width: 390, height: 844 }, ratio: 3, tiles: 2, unfiltered: true },
        { viewport: { width: 1401, height: 999 }, ratio: 1.25, tiles: 1, unfiltered: false }]) {
        const name = `${viewport.width} x ${viewport.height} at ratio ${ratio}`;
        const tiled = await browser.newContext({ viewport, deviceScaleFactor: ratio });
        const tiledPage = await tiled.newPage();
        tiledPage.on('pageerror', (error) => errors.push(error.message));
        await tiledPage.goto(url);
        await firstFrame(tiledPage);
        const laid = await tiledPage.evaluate(() =>
          [...document.querySelectorAll('#tiles canvas')].map((tile) => tile.style.imageRendering));
        assert.deepEqual(laid, new Array(tiles).fill(unfiltered ? 'pixelated' : 'auto'), name);
        await sleep(1200);
        const differs = await shownDiffers(tiledPage);
        assert.ok(differs.w <= 64 && differs.h <= 64, `${name}: ${differs.w} x ${differs.h} pixels differ`);
        await tiled.close();
      }
    });

    await t.test('on a touch screen the strip of keys and a tap play a move', async () => {
      const touch = await browser.newContext({ viewport: { width: 800, height: 700 }, hasTouch: true });
      const touchPage = await touch.newPage();
      touchPage.on('pageerror', (error) => errors.push(error.message));
      await touchPage.goto(url);
      await firstFrame(touchPage);
      await sleep(1200);
      await touchPage.tap('#keys button[data-code="KeyE"]');
      await sleep(1500);
      await touchPage.tap('#keys button[data-code="Space"]');
      await sleep(1500);
      const d3 = await pagePoint(touchPage, 176, 97, 350);
      await touchPage.touchscreen.tap(d3.x, d3.y);
      await touchPage.waitForFunction(() => /I move/.test(window.korvelan.text), null,
        { timeout: 5000 });
      await touch.close();
    });

    await t.test('a new build on a server with old file times reaches the player', async () => {
      const site = path.join(work, 'builds');
      oldCopy(site);
      const old = await serve(site);
      const builds = await browser.newContext({ viewport: { width: 960, height: 760 } });
      try {
        const visit = await builds.newPage();
        await visit.goto(old.url);
        await firstFrame(visit);
        await visit.evaluate(() => navigator.serviceWorker.ready);
        // The next build: another program with the old file's time, and a
        // new service worker, which the build always writes anew.
        fs.appendFileSync(path.join(site, 'korvelan.js'), '\nwindow.korvelanBuild = 2;\n');
        const worker = path.join(site, 'sw.js');
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/korvelan-([0-9a-f]+)/, 'korvelan-$1-next'));
        makeOld(site);
        fs.utimesSync(worker, new Date(), new Date());
        await visit.reload();
        await firstFrame(visit);
        await visit.waitForSelector('#reload', { timeout: 10000 });
        assert.match(await visit.textContent('#update'), /new version/);
        await visit.focus('#reload');
        await Promise.all([visit.waitForNavigation(), visit.keyboard.press('Enter')]);
        await firstFrame(visit);
        assert.equal(await visit.evaluate(() => window.korvelanBuild), 2, 'the new build runs');
      } finally {
        await builds.close();
        old.server.kill();
      }
    });

    await t.test('a program that cannot load says which file and why', async () => {
      const broken = path.join(work, 'broken');
      oldCopy(path.join(broken, 'no-wasm'), ['korvelan.wasm', 'sw.js']);
      oldCopy(path.join(broken, 'cut-wasm'), ['sw.js']);
      const wasm = fs.readFileSync(path.join(pageDir, 'korvelan.wasm'));
      fs.writeFileSync(path.join(broken, 'cut-wasm', 'korvelan.wasm'), wasm.subarray(0, wasm.length >> 1));
      oldCopy(path.join(broken, 'no-js'), ['korvelan.js', 'sw.js']);
      const { server: brokenServer, url: brokenUrl } = await serve(broken);
      const failing = await browser.newContext({ viewport: { width: 960, height: 760 } });
      try {
        for (const [folder, file, why] of [['no-wasm', 'korvelan.wasm', /404/],
          ['cut-wasm', 'korvelan.wasm', /not a whole WebAssembly program/],
          ['no-js', 'korvelan.js', /404/]]) {
          const visit = await failing.newPage();
          await visit.goto(`${brokenUrl}${folder}/`);
          await visit.waitForSelector('#failure.shown', { timeout: 10000 });
          const said = await visit.textContent('#failure');
          assert.match(said, new RegExp(file.replace('.', '\\.') + ' did not load'), folder);
          assert.match(said, why, folder);
          assert.equal(await visit.isVisible('#screen'), false, folder + ': the black picture is gone');
          await visit.close();
        }
      } finally {
        await failing.close();
        brokenServer.kill();
      }
    });

    await t.test('a short game as a screen reader hears it', async () => {
      const { own: reader, visit } = await openAtTheQuestion({ width: 960, height: 760 });
      await visit.keyboard.press('e');
      await waitForAnnouncement(visit, /Hit SPACE to play/);
      for (let i = 0; i < 4; ++i) await visit.keyboard.press('Minus');
      await waitForAnnouncement(visit, /^board 4 by 4$/);
      await visit.keyboard.press('Space');
      await waitForAnnouncement(visit, /^The board, 4 by 4: White 20, Black 20; White to move\. C3, White\.$/);
      await visit.keyboard.press('ArrowRight');
      await waitForAnnouncement(visit, /^D3, empty, a legal move$/);
      await visit.keyboard.press('Enter');
      await waitForAnnouncement(visit, /^White plays D3; \d+ squares? turned; White \d+, Black \d+; Black to move\.$/);
      await waitForAnnouncement(visit, /^The computer plays Black [A-D][1-4]; /);
      await visit.keyboard.press('a');
      await waitForAnnouncement(visit, /(wins!|draw!) White \d+, Black \d+\. Hit ESC/);
      await sleep(300);
      const game = await announced(visit);
      // Nothing more while the cursor blinks on the finished game.
      await sleep(3000);
      assert.deepEqual(await announced(visit, game.length), []);
      await visit.keyboard.press('Alt+Shift+B');
      await waitForAnnouncement(visit, /^The board, 4 by 4, row by row\./, game.length);
      const rows = (await announced(visit, game.length))[0];
      // A key that does nothing on the board: the recording's check holds
      // the machine as its last input found it, the game's end.
      await visit.keyboard.press('5');
      await sleep(200);
      const recording = await savedRecording(visit, path.join(work, 'reader.script'));
      const state = JSON.parse(/ check (\{.*\})$/m.exec(recording)[1]);
      const names = { '.': 'empty', W: 'White', B: 'Black', '#': 'blocked' };
      // The board as said, square by square, against the game's own board.
      const heard = [];
      for (const line of rows.split('\n').filter((l) => /^Row/.test(l))) {
        for (const run of line.replace(/^Row \d+: /, '').replace(/\.$/, '').split(', ')) {
          const [, from, to, what] = /^([A-D])(?: to ([A-D]))? (\w+)$/.exec(run);
          for (let c = from.charCodeAt(0); c <= (to || from).charCodeAt(0); ++c) heard.push(what);
        }
      }
      assert.deepEqual(heard, state.board.join('').split('').map((c) => names[c]));
      // Each move said, on a square that holds a stone now; the last one and
      // the verdict with the game's totals.
      const moves = game.filter((line) => / plays /.test(line));
      assert.ok(moves.length >= 3, game.join('\n'));
      for (const move of moves) {
        const [, column, row] = /plays (?:White |Black )?([A-D])([1-4]);/.exec(move);
        assert.notEqual(state.board[row - 1][column.charCodeAt(0) - 65], '.', move);
      }
      const totals = `White ${state.whiteScore}, Black ${state.blackScore}`;
      assert.ok(moves[moves.length - 1].includes(totals), moves[moves.length - 1] + ' / ' + totals);
      const verdict = state.whiteScore > state.blackScore ? 'White wins!'
        : state.whiteScore < state.blackScore ? 'Black wins!' : 'Its a draw!';
      assert.ok(game.includes(`${verdict} ${totals}. Hit ESC..`), game.join('\n'));
      for (const line of [...game, rows]) assert.doesNotMatch(line, /[\u2500-\u259f]/, 'no block graphics');
      assert.match(await visit.textContent('#screenText'), /row by row/, 'the live region says it');
      await reader.close();
    });

    await t.test('the keyboard alone: Tab leaves the picture, and no screen has an accessibility fault', async () => {
      const { own: keys, visit } = await openAtTheQuestion({ width: 1280, height: 800 });
      const faults = {};
      faults.notice = await accessibilityFaults(visit);
      assert.equal(await visit.evaluate(() => document.activeElement.id), 'screen');
      await visit.keyboard.press('Tab');
      assert.equal(await visit.evaluate(() => document.activeElement.id), 'sound', 'Tab leaves the picture');
      await visit.keyboard.press('Shift+Tab');
      assert.equal(await visit.evaluate(() => document.activeElement.id), 'screen', 'Shift+Tab comes back');
      // Round the whole page and back to the picture: no trap anywhere.
      const visited = new Set();
      for (let i = 0; i < 80 && !(visited.size > 1 && visited.has('screen-again')); ++i) {
        await visit.keyboard.press('Tab');
        const id = await visit.evaluate(() => document.activeElement.id || document.activeElement.tagName);
        visited.add(id === 'screen' ? 'screen-again' : id);
      }
      for (const id of ['sound', 'volume', 'fullscreen', 'copy', 'record', 'reader', 'screen-again']) {
        assert.ok(visited.has(id), `${id} reached by Tab: ${[...visited].join(' ')}`);
      }
      // The page's keys work from the picture, and the game never sees them.
      await visit.focus('#screen');
      await visit.keyboard.press('Alt+Shift+A');
      assert.equal(await visit.getAttribute('#reader', 'aria-pressed'), 'false');
      await visit.keyboard.press('Alt+Shift+A');
      assert.equal(await visit.getAttribute('#reader', 'aria-pressed'), 'true');
      await visit.keyboard.press('e');
      await waitForAnnouncement(visit, /Hit SPACE to play/);
      faults.menu = await accessibilityFaults(visit);
      let from = (await announced(visit)).length;
      await visit.keyboard.press('F10');
      await waitForAnnouncement(visit, /Hit SPACE to Continue/, from);
      faults.help = await accessibilityFaults(visit);
      const onMenu = () => visit.evaluate(() => /Hit SPACE to play/.test(window.korvelan.text));
      for (let page = 0; page < 5 && !(await onMenu()); ++page) {
        await visit.keyboard.press('Space');
        await sleep(1500);
      }
      from = (await announced(visit)).length;
      await visit.keyboard.press('Space');
      await waitForAnnouncement(visit, /^The board, 8 by 8/, from);
      faults.board = await accessibilityFaults(visit);
      await visit.keyboard.press('Escape');
      await sleep(800);
      await visit.keyboard.press('Escape');
      for (let page = 0; page < 2; ++page) {
        await sleep(1500);
        await visit.keyboard.press('Space');
      }
      await visit.waitForFunction(() => /ORDER FORM/.test(window.korvelan.text), null, { timeout: 10000 });
      faults.orderForm = await accessibilityFaults(visit);
      assert.deepEqual(faults, { notice: [], menu: [], help: [], board: [], orderForm: [] });
      await keys.close();
    });

    await t.test('a phone: the picture as wide as the screen, the sound button, every strip key, the order form typed', async () => {
      // The browser's own autoplay rule: sound waits for the player.
      const strict = await chromium.launch({ executablePath: '/usr/bin/chromium',
        args: CHROMIUM_FLAGS.filter((flag) => !/autoplay/.test(flag)) });
      try {
        const phone = await strict.newContext({ viewport: { width: 390, height: 844 },
          deviceScaleFactor: 2, hasTouch: true, isMobile: true });
        const visit = await phone.newPage();
        visit.on('pageerror', (error) => errors.push(error.message));
        await visit.goto(url);
        await firstFrame(visit);
        const layout = await visit.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { id: element.id || element.textContent, w: r.width, h: r.height, top: r.top, bottom: r.bottom };
          };
          return {
            viewport: document.querySelector('meta[name=viewport]').content,
            canvas: box(document.getElementById('screen')),
            status: box(document.getElementById('status')),
            // What the page hides (a panel not opened) is no target.
            targets: [...document.querySelectorAll('#side button, #side input, #side summary')]
              .filter((element) => element.getClientRects().length > 0).map(box),
          };
        });
        assert.doesNotMatch(layout.viewport, /user-scalable=no|maximum-scale/, 'zoom is allowed');
        assert.equal(layout.canvas.w, 390, 'the picture is as wide as the screen');
        assert.ok(layout.canvas.h >= 390 * 3 / 4 - 1, 'and as tall as its width allows');
        assert.ok(layout.status.w > 300 && layout.status.bottom <= 844 && layout.status.top >= layout.canvas.bottom,
          'the status line is visible below the picture: ' + JSON.stringify(layout.status));
        for (const target of layout.targets) {
          assert.ok(target.w >= 44 && target.h >= 44, `a target of 44 px at least: ${JSON.stringify(target)}`);
        }

        // The sound button starts the sound before any key; volume and mute are kept.
        assert.equal(await visit.textContent('#sound'), 'Start sound');
        await visit.tap('#sound');
        await visit.waitForFunction(() => window.korvelan.soundState === 'on', null, { timeout: 5000 });
        assert.equal(await visit.textContent('#sound'), 'Sound on');
        assert.equal(await visit.getAttribute('#sound', 'aria-pressed'), 'true');
        await visit.evaluate(() => {
          const slider = document.getElementById('volume');
          slider.value = '40';
          slider.dispatchEvent(new Event('input'));
        });
        await visit.tap('#sound');
        assert.equal(await visit.textContent('#sound'), 'Sound off');
        await visit.reload();
        await firstFrame(visit);
        assert.equal(await visit.inputValue('#volume'), '40', 'the volume is remembered');

        // Every key of the strip reaches the program: each tap is one key it takes.
        let taps = 0;
        const tap = async (selector, pause = 150) => {
          await visit.tap(selector);
          taps++;
          await sleep(pause);
        };
        const strip = (code) => `#keys button[data-code="${code}"]:not([data-shift])`;
        await tap(strip('KeyE'));
        assert.equal(await visit.textContent('#sound'), 'Sound off', 'the mute is remembered');
        await waitForAnnouncement(visit, /Hit SPACE to play/);
        for (const code of ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'NumpadAdd', 'F7', 'F8', 'F9']) await tap(strip(code));
        for (const said of [/^pattern 1$/, /^rule 1, capture, at 4$/, /^rule 2, claim, at 4$/,
          /^rule 3, self-flip, at 5$/, /^edge value 4$/, /^corner value 1$/, /^board 9 by 9$/]) {
          await waitForAnnouncement(visit, said);
        }
        await tap(strip('NumpadSubtract'));
        await waitForAnnouncement(visit, /^board 8 by 8$/);
        let from = (await announced(visit)).length;
        await tap(strip('F10'));
        await waitForAnnouncement(visit, /Hit SPACE to Continue/, from);
        const text = () => visit.evaluate(() => window.korvelan.text);
        for (let page = 0; page < 5 && !/Hit SPACE to play/.test(await text()); ++page) await tap(strip('Space'), 1500);
        from = (await announced(visit)).length;
        await tap(strip('Space'));
        await waitForAnnouncement(visit, /^The board, 8 by 8/, from);
        for (const code of ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown']) await tap(strip(code), 300);
        for (const digit of ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0']) await tap(strip('Digit' + digit), 300);
        await tap(strip('Enter'));
        for (const code of ['F4', 'F5', 'F9', 'F9']) await tap(strip(code), 300);
        for (const said of [/^play level 1$/, /^two players$/, /^cursor off$/, /^cursor on$/]) {
          await waitForAnnouncement(visit, said, from);
        }
        await tap(strip('F2'));
        await waitForAnnouncement(visit, /^The computer plays White/, from);
        await tap(strip('F3'), 1000);
        await waitForAnnouncement(visit, /^demonstration$/, from);
        await tap(strip('Escape'), 1000);
        await tap(strip('Escape'), 1500);
        await tap(strip('Space'), 1500);
        await tap(strip('Space'), 1500);
        await visit.waitForFunction(() => /ORDER FORM/.test(window.korvelan.text), null, { timeout: 10000 });
        // The phone's own keyboard types into the text field.
        await visit.tap('#typing');
        await visit.keyboard.insertText('Ann');
        await tap(strip('Backspace'), 600);
        await visit.waitForFunction(() => /^An\s*$/m.test(window.korvelan.text), null, { timeout: 5000 });
        await tap('#keys button[data-shift]', 1500);
        await visit.waitForFunction(() => /More fine programs/.test(window.korvelan.text), null, { timeout: 5000 });
        const recording = await savedRecording(visit, path.join(work, 'phone.script'));
        const keys = recording.split('\n').filter((line) => /^@\d+ key /.test(line))
          .reduce((n, line) => n + line.split(' ').length - 2, 0);
        assert.equal(keys, taps + 'Ann'.length, recording);
        await phone.close();
      } finally {
        await strict.close();
      }
    });

    await t.test('instant clicks: press and release in one event turn, every one counted', async () => {
      const { own: clicks, visit } = await openAtTheQuestion({ width: 960, height: 760 });
      await visit.keyboard.press('e');
      await waitForAnnouncement(visit, /Hit SPACE to play/);
      await visit.keyboard.press('Space');
      await waitForAnnouncement(visit, /^The board, 8 by 8/);
      // D4 and E4 hold stones at the start: a click there only moves the
      // cursor, which is said each time.
      const squares = [await pagePoint(visit, 176, 140, 350), await pagePoint(visit, 224, 140, 350)];
      const from = (await announced(visit)).length;
      for (let i = 0; i < 200; ++i) {
        await visit.evaluate(({ x, y }) => {
          const canvas = document.getElementById('screen');
          const at = { clientX: x, clientY: y, pointerId: 1, pointerType: 'mouse', isPrimary: true, bubbles: true };
          canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, button: 0, buttons: 1 }));
          canvas.dispatchEvent(new PointerEvent('pointerup', { ...at, button: 0, buttons: 0 }));
        }, squares[i % 2]);
        await sleep(60);
      }
      await sleep(500);
      const said = await announced(visit, from);
      const expected = Array.from({ length: 200 }, (_, i) => (i % 2 === 0 ? 'D4, White' : 'E4, Black'));
      assert.deepEqual(said, expected);
      await clicks.close();
    });

    await t.test('a reload mid-game offers the game again and resumes it where it was', async () => {
      const { own: kept, visit } = await openAtTheQuestion({ width: 960, height: 760 });
      await visit.keyboard.press('e');
      await waitForAnnouncement(visit, /Hit SPACE to play/);
      await visit.keyboard.press('Space');
      await waitForAnnouncement(visit, /^The board, 8 by 8/);
      for (const key of ['ArrowUp', 'ArrowUp', 'Enter']) await visit.keyboard.press(key);
      await waitForAnnouncement(visit, /^The computer plays Black/);
      // Once the computer's flash is over and its move is reported, the
      // player moves the cursor: the game kept is one that stands still.
      await visit.waitForFunction(() => /I move/.test(window.korvelan.text), null, { timeout: 10000 });
      const moved = (await announced(visit)).length;
      await visit.keyboard.press('ArrowLeft');
      await waitForAnnouncement(visit, /^[A-H][1-8], /, moved);
      const readBoard = async () => {
        const from = (await announced(visit)).length;
        await visit.keyboard.press('Alt+Shift+B');
        await waitForAnnouncement(visit, /row by row/, from);
        return (await announced(visit, from)).find((line) => /row by row/.test(line));
      };
      const before = await readBoard();
      await sleep(2500);  // the page keeps the session every two seconds
      await visit.reload();
      await visit.waitForSelector('#resume.shown');
      assert.equal(await visit.evaluate(() => document.activeElement.id), 'resumeYes');
      await visit.keyboard.press('Enter');
      await visit.waitForFunction(() => window.korvelan.resumed, null, { timeout: 20000 });
      await waitForAnnouncement(visit, /^The board, 8 by 8/);
      assert.equal(await readBoard(), before, 'the same game, the cursor where it was');
      // The game goes on from there.
      const from = (await announced(visit)).length;
      await visit.keyboard.press('ArrowRight');
      await waitForAnnouncement(visit, /^[A-H][1-8], /, from);
      await kept.close();
    });

    await t.test('once loaded, the page starts again without the server', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      server.kill();
      serverRunning = false;
      await new Promise((resolve) => server.on('exit', resolve));
      const offline = await context.newPage();
      await offline.goto(url);
      // The game played above is kept and offered: this time the player starts afresh.
      await offline.click('#resumeNo');
      await firstFrame(offline);
      await sleep(1200);
      await check(offline, 'notice-offline', path.join(ega, 'notice'));
      await offline.close();
    });

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await browser.close();
    if (serverRunning) server.kill();
  }
});
