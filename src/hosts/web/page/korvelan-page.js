// KORVELAN's web page: the canvas, the keys, the pointer and taps, the sound
// and the page's controls, around the program (korvelan.js), which the page
// hands its events and which calls back through Module.page.
'use strict';

(function () {
  const PAGE_KEY = 1;
  const PAGE_POINTER = 2;
  const PAGE_CANVAS_SIZE = 3;
  const PAGE_SAVE_RECORDING = 4;
  const PAGE_KEY_UP = 5;
  const SHIFT = 1, CTRL = 2, ALT = 4, NUM_LOCK = 8, ALT_GRAPH = 16;
  const SOUND_BLOCK = 1024;
  const RECORDING_NAME = 'korvelan-session.script';
  // The canvas's pixels at most: beyond this (a 5K screen's fullscreen is
  // 15 million) the browser scales the canvas up, and the program's picture
  // stays a sane size. The program holds the same limit.
  const MAX_CANVAS_PIXELS = 4096 * 4096;
  const MAX_CANVAS_SIDE = 8192;
  // Keys and pointer changes waiting for the program at most; the program
  // takes them whenever it looks at the world, so only a program that has
  // stopped looking lets them pile up, and a key beyond this is lost as on a
  // PC whose keyboard buffer is full.
  const MAX_QUEUED_EVENTS = 256;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const screenText = document.getElementById('screenText');
  const query = new URLSearchParams(location.search);

  // What the page shows of itself, for anyone who looks (the browser test does).
  const shown = {
    framesShown: 0,
    firstFrameAt: 0,
    ended: false,
    text: '',
    soundState: 'waiting',
    captured: query.has('capture') ? [] : null,
    sampleRate: 0,
    lastKeyPrevented: null,
    queuedEvents: () => page.events.length,
  };
  window.korvelan = shown;

  const page = {
    events: [],
    wake: null,
    recording: null,
    downloadWanted: false,
  };

  function send(ints, code) {
    // Once the program has ended nothing takes events any more.
    if (shown.ended) return;
    const events = page.events;
    const last = events[events.length - 1];
    const sameKind = last && last.ints[0] === ints[0];
    if (sameKind && ints[0] === PAGE_CANVAS_SIZE) {
      // Only the canvas's latest size matters.
      last.ints = ints;
    } else if (sameKind && ints[0] === PAGE_POINTER && ints[4] === 0 && last.ints[4] === 0) {
      // A pointer that only moved: the program wants where it is now.
      last.ints = ints;
    } else if (events.length >= MAX_QUEUED_EVENTS && (ints[0] === PAGE_KEY || ints[0] === PAGE_POINTER)) {
      return;
    } else {
      events.push({ ints: ints, code: code });
    }
    if (page.wake) page.wake();
  }

  function say(text) {
    status.textContent = text;
  }

  // The picture: the program's rows go onto the canvas on the browser's next
  // animation frame, only the part that changed since the last one shown.
  let picture = null;
  let dirty = null;
  let frameRequested = false;

  function drawPicture() {
    frameRequested = false;
    if (!picture || !dirty) return;
    const heap = Module.HEAPU8;
    const image = new ImageData(new Uint8ClampedArray(heap.buffer, picture.rows, picture.w * picture.h * 4),
      picture.w, picture.h);
    context.putImageData(image, picture.x, picture.y, dirty.x, dirty.y, dirty.w, dirty.h);
    dirty = null;
    shown.framesShown++;
    if (shown.firstFrameAt === 0) shown.firstFrameAt = performance.now();
  }

  page.showPicture = function (rows, x, y, w, h, ax, ay, aw, ah) {
    if (!picture || picture.w !== w || picture.h !== h || picture.x !== x || picture.y !== y) dirty = null;
    picture = { rows: rows, x: x, y: y, w: w, h: h };
    if (dirty) {
      const right = Math.max(dirty.x + dirty.w, ax + aw);
      const bottom = Math.max(dirty.y + dirty.h, ay + ah);
      dirty.x = Math.min(dirty.x, ax);
      dirty.y = Math.min(dirty.y, ay);
      dirty.w = right - dirty.x;
      dirty.h = bottom - dirty.y;
    } else {
      dirty = { x: ax, y: ay, w: aw, h: ah };
    }
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(drawPicture);
    }
  };

  // The canvas has as many pixels as the screen shows of it (device pixels)
  // up to the limit, black where the picture does not reach.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    const wanted = { w: box.width * ratio, h: box.height * ratio };
    const limit = Math.min(1, MAX_CANVAS_SIDE / wanted.w, MAX_CANVAS_SIDE / wanted.h,
      Math.sqrt(MAX_CANVAS_PIXELS / (wanted.w * wanted.h)));
    const fit = limit < 1 ? Math.floor : Math.round;
    const width = Math.max(1, fit(wanted.w * limit));
    const height = Math.max(1, fit(wanted.h * limit));
    if (width === canvas.width && height === canvas.height) return;
    canvas.width = width;
    canvas.height = height;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    picture = null;
    dirty = null;
    send([PAGE_CANVAS_SIZE, width, height, 0, 0]);
  }
  new ResizeObserver(fitCanvas).observe(canvas);
  window.addEventListener('resize', fitCanvas);

  page.hidePointer = function (hidden) {
    canvas.style.cursor = hidden ? 'none' : '';
  };

  // The screen's text, for screen readers and the clipboard.
  page.showText = function (text) {
    shown.text = text;
    screenText.textContent = text;
  };

  function copyText() {
    const done = () => say('The screen\'s text is on the clipboard.');
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(shown.text).then(done, () => say('No clipboard here.'));
    } else {
      say('No clipboard here.');
    }
  }
  page.copyText = copyText;
  document.getElementById('copy').addEventListener('click', () => {
    copyText();
    canvas.focus();
  });

  // The recording, complete when the player saves it or the program ends.
  function download() {
    page.downloadWanted = false;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(page.recording);
    link.download = RECORDING_NAME;
    document.body.appendChild(link);
    link.click();
    link.remove();
    say('The session is saved as ' + RECORDING_NAME + '; korvelan-headless replays it.');
  }

  page.recordingSaved = function (path, error) {
    if (error) {
      say('The session could not be recorded: ' + error);
      return;
    }
    page.recording = new Blob([FS.readFile(path)], { type: 'text/plain' });
    if (page.downloadWanted) download();
  };

  document.getElementById('record').addEventListener('click', () => {
    canvas.focus();
    if (page.recording) {
      download();
      return;
    }
    page.downloadWanted = true;
    send([PAGE_SAVE_RECORDING, 0, 0, 0, 0]);
  });

  // The sound: Web Audio takes the program's samples a block at a time.
  // Browsers let it start only on a key or a click.
  let audio = null;
  let muted = false;
  let programStarted = false;

  // How far from now, in milliseconds, a block scheduled at `playbackTime`
  // of the audio clock plays.
  function playsIn(playbackTime) {
    return (playbackTime - audio.currentTime) * 1000;
  }

  // The sound is made ready with the page; it plays once the browser lets
  // it run, at once where the browser allows that, or else on the first key
  // or click.
  function makeSound() {
    const Context = window.AudioContext || window.webkitAudioContext;
    try {
      // The rate the desktop plays at; the browser resamples for its device.
      audio = new Context({ sampleRate: 48000 });
      const node = audio.createScriptProcessor(SOUND_BLOCK, 0, 1);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const samples = shown.soundState === 'on'
          ? Module._korvelanFillSound(out.length, playsIn(event.playbackTime)) : 0;
        if (samples && !muted) {
          out.set(Module.HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
        } else {
          out.fill(0);
        }
        if (shown.captured) shown.captured.push(Float32Array.from(out));
        if (shown.soundState === 'on' && Module._korvelanSoundMayRest()) audio.suspend();
      };
      node.connect(audio.destination);
      audio.onstatechange = soundRuns;
    } catch (error) {
      noSound();
    }
  }

  function soundRuns() {
    if (!audio || audio.state !== 'running' || shown.soundState === 'on' || !programStarted) return;
    shown.sampleRate = audio.sampleRate;
    Module._korvelanStartSound(audio.sampleRate, SOUND_BLOCK);
    shown.soundState = 'on';
    say('');
  }

  function startSound() {
    if (!audio || shown.soundState !== 'waiting') return;
    audio.resume();
    // A context that does not run on a key or a click has no device to play on.
    setTimeout(() => {
      if (audio && audio.state !== 'running') noSound();
    }, 1000);
  }

  function noSound() {
    shown.soundState = 'none';
    say('No sound in this browser: the game plays on silently.');
    soundButton.disabled = true;
    soundButton.textContent = 'No sound';
  }

  function toggleSound() {
    muted = !muted;
    soundButton.textContent = muted ? 'Sound off' : 'Sound on';
    soundButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
  }
  page.toggleSound = toggleSound;
  page.wakeSound = () => {
    if (audio) audio.resume();
  };
  soundButton.addEventListener('click', () => {
    toggleSound();
    canvas.focus();
  });

  // Keys: what the key types from `key`, the key itself from `code`. Every
  // key the game may use stays away from the browser's own commands.
  function keyEvent(code, key, event) {
    let modifiers = 0;
    const altGraph = event && event.getModifierState && event.getModifierState('AltGraph');
    if (event) {
      if (event.shiftKey) modifiers |= SHIFT;
      if (event.ctrlKey && !altGraph) modifiers |= CTRL;
      if (event.altKey && !altGraph) modifiers |= ALT;
      if (event.getModifierState && event.getModifierState('NumLock')) modifiers |= NUM_LOCK;
      if (altGraph) modifiers |= ALT_GRAPH;
    } else {
      modifiers |= NUM_LOCK;
    }
    const characters = Array.from(key);
    const typed = characters.length === 1 ? characters[0].codePointAt(0) : 0;
    send([PAGE_KEY, typed, modifiers, event && event.repeat ? 1 : 0, 0], code);
  }

  // F11 and F12 are the game's too, where the browser hands them over; the
  // Meta (Windows, Command) combinations stay the browser's and the desktop's.
  canvas.addEventListener('keydown', (event) => {
    startSound();
    if (event.metaKey) return;
    event.preventDefault();
    keyEvent(event.code, event.key, event);
  });
  // Letting Alt go ends a character typed by its code on the keypad; a key let
  // go while the page had no keyboard is never seen, so losing it forgets the code.
  canvas.addEventListener('keyup', (event) => {
    if (event.code === 'AltLeft' || event.code === 'AltRight') {
      event.preventDefault();
      send([PAGE_KEY_UP, 0, 0, 0, 0], event.code);
    }
  });
  canvas.addEventListener('blur', () => send([PAGE_KEY_UP, 1, 0, 0, 0], ''));
  window.addEventListener('keydown', (event) => {
    shown.lastKeyPrevented = event.defaultPrevented;
  });

  // The pointer and taps: canvas pixels with the buttons held (a tap is the
  // left button).
  function pointer(event, changed) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    send([PAGE_POINTER, x, y, event.buttons & 7, changed ? 1 : 0]);
  }
  canvas.addEventListener('pointermove', (event) => pointer(event, false));
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    startSound();
    if (event.pointerType === 'touch') document.getElementById('keys').classList.add('shown');
    canvas.setPointerCapture(event.pointerId);
    pointer(event, true);
  });
  canvas.addEventListener('pointerup', (event) => pointer(event, true));
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // The strip of keys for touch screens.
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
    document.getElementById('keys').classList.add('shown');
  }
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      startSound();
      keyEvent(button.dataset.code, button.dataset.key, null);
    });
  }

  // Fullscreen without F11, which belongs to the game: the button, or a
  // double click outside the picture.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      const app = document.getElementById('app');
      if (app.requestFullscreen) app.requestFullscreen().catch(() => say('No fullscreen here.'));
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('bar').addEventListener('dblclick', (event) => {
    if (event.target.id === 'bar' || event.target.id === 'status') toggleFullscreen();
  });
  canvas.addEventListener('dblclick', (event) => {
    if (canvas.style.cursor !== 'none') toggleFullscreen();
  });

  // The end: the last screen stays, the sound stops, and the page offers to
  // start again.
  // The machine is on: the sound's time line can hang on its clock.
  page.started = function () {
    programStarted = true;
    soundRuns();
  };

  page.ended = function () {
    shown.ended = true;
    page.events.length = 0;
    if (shown.soundState === 'on') shown.soundState = 'ended';
    if (audio) audio.close();
    audio = null;
    document.getElementById('end').classList.add('shown');
    document.getElementById('again').focus();
  };
  document.getElementById('again').addEventListener('click', () => location.reload());

  window.Module = {
    page: page,
    printErr: (text) => console.warn(text),
    onAbort: () => say('The program stopped with an error; reload the page to start again.'),
  };

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  makeSound();
  if (audio) audio.resume().then(soundRuns, () => {});
  canvas.focus();
})();
