// KORVELAN's web page: the canvas, the keys, the pointer and taps, the sound
// and the page's controls, around the program (korvelan.js), which the page
// hands its events and which calls back through Module.page.
'use strict';

(function () {
  // The numbers the program shares with the page (korvelan-protocol.js,
  // made from the program's page.h).
  const { PAGE_KEY, PAGE_POINTER, PAGE_CANVAS_SIZE, PAGE_SAVE_RECORDING, PAGE_KEY_UP } =
    KORVELAN_PROTOCOL;
  const { PAGE_READ_BOARD, PAGE_TEXT } = KORVELAN_PROTOCOL;
  const { PAGE_SHIFT: SHIFT, PAGE_CTRL: CTRL, PAGE_ALT: ALT } = KORVELAN_PROTOCOL;
  const { PAGE_NUM_LOCK: NUM_LOCK, PAGE_ALT_GRAPH: ALT_GRAPH } = KORVELAN_PROTOCOL;
  const SOUND_BLOCK = 1024;
  const RECORDING_NAME = 'korvelan-session.script';
  // The canvas's pixels at most: beyond this (a 5K screen's fullscreen is
  // 15 million) the browser scales the canvas up, and the program's picture
  // stays a sane size. The program holds the same limit.
  const { PAGE_MAX_CANVAS_PIXELS: MAX_CANVAS_PIXELS, PAGE_MAX_CANVAS_SIDE: MAX_CANVAS_SIDE } =
    KORVELAN_PROTOCOL;
  // Keys and pointer changes waiting for the program at most; the program
  // takes them whenever it looks at the world, so only a program that has
  // stopped looking lets them pile up, and a key beyond this is lost as on a
  // PC whose keyboard buffer is full.
  const MAX_QUEUED_EVENTS = 256;
  // How many announcements the live region keeps; older ones have been read.
  const ANNOUNCEMENTS_KEPT = 8;

  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const volumeSlider = document.getElementById('volume');
  const readerButton = document.getElementById('reader');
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
    announced: [],
    failed: null,
  };
  window.korvelan = shown;

  const page = {
    events: [],
    wake: null,
    // A picture the program held back has been drawn: its next wait ends at once.
    pictureDrawn: false,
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

  // What the player chose stays for the next visit; a browser that keeps
  // nothing (private windows, storage turned off) starts from the defaults.
  function remembered(name, fallback) {
    try {
      const value = localStorage.getItem('korvelan.' + name);
      return value === null ? fallback : value;
    } catch (error) {
      return fallback;
    }
  }

  function remember(name, value) {
    try {
      localStorage.setItem('korvelan.' + name, String(value));
    } catch (error) {
      // Not kept: it holds for this visit.
    }
  }

  // The picture on the GPU: the machine's frame as a texture, only its
  // changed rows sent, scaled sharply to the canvas by the shader below,
  // which does what the program's own scaler does: a whole enlargement by
  // nearest pixels, then a smooth (bilinear) scale to the picture's size.
  // Each canvas pixel samples the enlargement at its centre; the two enlarged
  // pixels it lies between are the frame pixels `first` and `second`, and
  // the texture's own bilinear filter mixes them at the weight between.
  const VERTEX_SHADER = `
    attribute vec2 corner;
    void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  const FRAGMENT_SHADER = `
    precision highp float;
    uniform sampler2D frame;
    uniform vec2 frameSize;
    uniform vec2 preScale;
    uniform vec4 place;
    uniform float canvasHeight;
    void main() {
      vec2 at = vec2(gl_FragCoord.x - place.x, canvasHeight - gl_FragCoord.y - place.y);
      vec2 enlarged = frameSize * preScale;
      vec2 u = at * enlarged / place.zw - 0.5;
      vec2 base = floor(u);
      vec2 first = floor((clamp(base, vec2(0.0), enlarged - 1.0) + 0.5) / preScale);
      vec2 second = floor((clamp(base + 1.0, vec2(0.0), enlarged - 1.0) + 0.5) / preScale);
      vec2 weight = (u - base) * step(first + 0.5, second);
      gl_FragColor = vec4(texture2D(frame, (first + 0.5 + weight) / frameSize).rgb, 1.0);
    }`;

  // Whether the GPU draws the picture: where the browser has a graphics
  // card's WebGL with the precision the scale needs. WebGL rendered in
  // software (SwiftShader, llvmpipe) costs more than the program's own
  // scaler: each picture is drawn, copied and read back for a compositor
  // that also runs in software, about twice the processor time of the 2D
  // canvas when idle. `?canvas=webgl` or `?canvas=2d` choose either.
  const SOFTWARE_GL = /swiftshader|llvmpipe|softpipe|software/i;

  // The shaders as one program, or null where this WebGL cannot make it.
  function scalingProgram(gl) {
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, VERTEX_SHADER], [gl.FRAGMENT_SHADER, FRAGMENT_SHADER]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.bindAttribLocation(program, 0, 'corner');
    gl.linkProgram(program);
    return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
  }

  function gpuWanted() {
    const asked = query.get('canvas');
    if (asked === '2d') return false;
    const probe = document.createElement('canvas').getContext('webgl');
    if (!probe) return false;
    const info = probe.getExtension('WEBGL_debug_renderer_info');
    const name = String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
    // The shaders are made only where they will be used: a first picture
    // waits for them.
    const wanted = asked === 'webgl' || !SOFTWARE_GL.test(name);
    const high = wanted && probe.getShaderPrecisionFormat(probe.FRAGMENT_SHADER, probe.HIGH_FLOAT);
    const usable = Boolean(high && high.precision >= 23 && scalingProgram(probe));
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return usable;
  }

  // A renderer for the canvas through WebGL, or null where the page does
  // without: the picture is then scaled by the program and put on a 2D canvas.
  function gpuPicture() {
    if (!gpuWanted()) return null;
    const gl = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false, stencil: false,
      preserveDrawingBuffer: true, powerPreference: 'low-power' });
    if (!gl) return null;
    let program = null;
    let locations = null;
    let texture = null;
    let textureSize = null;

    // What the GPU holds: made at first and again after the context is lost.
    function prepare() {
      program = scalingProgram(gl);
      if (!program) return false;
      gl.useProgram(program);
      locations = {};
      for (const name of ['frame', 'frameSize', 'preScale', 'place', 'canvasHeight']) {
        locations[name] = gl.getUniformLocation(program, name);
      }
      gl.uniform1i(locations.frame, 0);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.clearColor(0, 0, 0, 1);
      textureSize = null;
      return true;
    }
    if (!prepare()) return null;

    return {
      kind: 'webgl',
      // The new rows into the texture, and the part of the picture they
      // touch drawn again: the rest of the canvas keeps what it shows.
      draw(rows, frame, whole) {
        if (gl.isContextLost()) return;
        const heap = Module.HEAPU8;
        if (!textureSize || textureSize.w !== frame.frameWidth || textureSize.h !== frame.frameHeight) {
          textureSize = { w: frame.frameWidth, h: frame.frameHeight };
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, frame.frameWidth, frame.frameHeight, 0, gl.RGBA,
            gl.UNSIGNED_BYTE, new Uint8Array(heap.buffer, rows, frame.frameWidth * frame.frameHeight * 4));
        } else if (frame.rowCount > 0) {
          const rowBytes = frame.frameWidth * 4;
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, frame.fromRow, frame.frameWidth, frame.rowCount, gl.RGBA,
            gl.UNSIGNED_BYTE, new Uint8Array(heap.buffer, rows + frame.fromRow * rowBytes, frame.rowCount * rowBytes));
        }
        gl.viewport(0, 0, canvas.width, canvas.height);
        gl.uniform2f(locations.frameSize, frame.frameWidth, frame.frameHeight);
        gl.uniform2f(locations.preScale, frame.preScaleX, frame.preScaleY);
        gl.uniform4f(locations.place, frame.x, frame.y, frame.w, frame.h);
        gl.uniform1f(locations.canvasHeight, canvas.height);
        if (whole) {
          gl.disable(gl.SCISSOR_TEST);
          gl.clear(gl.COLOR_BUFFER_BIT);
        }
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(frame.x + frame.ax, canvas.height - (frame.y + frame.ay + frame.ah), frame.aw, frame.ah);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
      clear() {
        if (gl.isContextLost()) return;
        gl.disable(gl.SCISSOR_TEST);
        gl.viewport(0, 0, canvas.width, canvas.height);
        gl.clear(gl.COLOR_BUFFER_BIT);
      },
      restore: prepare,
      // The canvas's pixels in an area, top row first (WebGL's rows run upwards).
      pixels(x, y, w, h) {
        const upwards = new Uint8ClampedArray(w * h * 4);
        gl.readPixels(x, canvas.height - y - h, w, h, gl.RGBA, gl.UNSIGNED_BYTE, upwards);
        const out = new Uint8ClampedArray(w * h * 4);
        for (let row = 0; row < h; ++row) {
          out.set(upwards.subarray((h - 1 - row) * w * 4, (h - row) * w * 4), row * w * 4);
        }
        return out;
      },
    };
  }

  // The same on 2D canvases, from the rows the program scaled. The picture
  // lies on tiles, canvases of at most TILE_SIDE device pixels a side under
  // the picture's own canvas (which takes the keys and the pointer and shows
  // nothing itself): a browser that composites in software copies a whole
  // canvas for each change of it, so a twinkle costs the copy of the tiles it
  // touches instead of the whole screen's. The tiles are desynchronized: what
  // is put on them goes to the browser's compositor by itself, so a picture
  // needs no frame of the whole page (style, layout, paint and a commit each
  // time), which is most of what a page that changes a few times a second
  // costs. Its pictures are drawn at once (`direct`).
  const TILE_SIDE = 1024;

  // Tiles along `length` about `side` long at most and as even as they can
  // be, a whole number of CSS pixels (`ratio` device pixels) each.
  function tileLength(length, side, ratio) {
    const even = Math.ceil(length / Math.ceil(length / side));
    return Math.min(length, Math.ceil(even / ratio) * ratio);
  }

  // Where an area (canvas pixels) lies on a tile; null where it misses it.
  function onTile(tile, left, top, w, h) {
    const x = Math.max(left, tile.x);
    const y = Math.max(top, tile.y);
    const right = Math.min(left + w, tile.x + tile.w);
    const bottom = Math.min(top + h, tile.y + tile.h);
    return right > x && bottom > y ? { x, y, w: right - x, h: bottom - y } : null;
  }

  function flatPicture() {
    const layer = document.createElement('div');
    layer.id = 'tiles';
    canvas.before(layer);
    let tiles = [];

    // Black tiles of at most `side` pixels for the canvas's size, each on
    // whole device pixels; the last of a row or column reaches the canvas's
    // edge, as the canvas does. Where every tile shows exactly its own
    // pixels (`exact`), the browser is told not to filter them: drawn as they
    // are, they look the same, and a compositor in software puts a changed
    // strip of the screen together in about four fifths of the time.
    function lay(side, ratio, exact) {
      const tileWidth = tileLength(canvas.width, side, ratio);
      const tileHeight = tileLength(canvas.height, side, ratio);
      const made = [];
      for (let y = 0; y < canvas.height; y += tileHeight) {
        for (let x = 0; x < canvas.width; x += tileWidth) {
          const tile = document.createElement('canvas');
          tile.width = Math.min(tileWidth, canvas.width - x);
          tile.height = Math.min(tileHeight, canvas.height - y);
          const left = x / ratio;
          const top = y / ratio;
          tile.style.left = left + 'px';
          tile.style.top = top + 'px';
          tile.style.width = x + tile.width < canvas.width ? tile.width / ratio + 'px' : `calc(100% - ${left}px)`;
          tile.style.height = y + tile.height < canvas.height ? tile.height / ratio + 'px' : `calc(100% - ${top}px)`;
          tile.style.imageRendering = exact ? 'pixelated' : 'auto';
          const context = tile.getContext('2d', { alpha: false, desynchronized: true });
          context.fillStyle = '#000';
          context.fillRect(0, 0, tile.width, tile.height);
          made.push({ x, y, w: tile.width, h: tile.height, context });
        }
      }
      layer.replaceChildren(...made.map((tile) => tile.context.canvas));
      tiles = made;
    }

    return {
      kind: '2d',
      direct: true,
      // Each new part onto the tiles it lies on; the whole picture where
      // the canvas had something else before.
      draw(rows, picture, whole) {
        const image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, rows, picture.w * picture.h * 4),
          picture.w, picture.h);
        const parts = whole ? [{ x: 0, y: 0, w: picture.w, h: picture.h }] : picture.parts;
        for (const part of parts) {
          const left = picture.x + part.x;
          const top = picture.y + part.y;
          for (const tile of tiles) {
            const on = onTile(tile, left, top, part.w, part.h);
            if (!on) continue;
            tile.context.putImageData(image, picture.x - tile.x, picture.y - tile.y, on.x - picture.x,
              on.y - picture.y, on.w, on.h);
          }
        }
      },
      // The canvas has a new size: new tiles. Where the browser places them
      // on device pixels of its own (a ratio of device to CSS pixels with a
      // fraction, or a canvas held to its limit, which it scales), the canvas
      // is one tile: tiles placed apart would show their edges. `exact`: the
      // canvas's box is as many device pixels as the canvas has.
      clear(limited, exact) {
        const ratio = window.devicePixelRatio || 1;
        const whole = !limited && Number.isInteger(ratio);
        lay(whole ? TILE_SIDE : Infinity, ratio, whole && exact);
      },
      // The canvas's pixels in an area, as the tiles hold them.
      pixels(x, y, w, h) {
        const out = new Uint8ClampedArray(w * h * 4);
        for (const tile of tiles) {
          const on = onTile(tile, x, y, w, h);
          if (!on) continue;
          const part = tile.context.getImageData(on.x - tile.x, on.y - tile.y, on.w, on.h).data;
          for (let row = 0; row < on.h; ++row) {
            out.set(part.subarray(row * on.w * 4, (row + 1) * on.w * 4), ((on.y - y + row) * w + (on.x - x)) * 4);
          }
        }
        return out;
      },
    };
  }

  const renderer = gpuPicture() || flatPicture();
  shown.renderer = renderer.kind;
  // The picture's canvas pixels in an area, as red, green, blue and alpha bytes.
  shown.pixels = (x, y, w, h) => renderer.pixels(x, y, w, h);

  // The picture goes onto the canvas, only the part that changed since the
  // last one shown: through WebGL on the browser's next animation frame; on
  // the 2D canvas at once, or, where the picture before has not yet been
  // there for a whole frame of the display, when it has. `pending` is what
  // waits: where it lies, the part of it that is new, and for the GPU the
  // frame's rows that are new. Meanwhile the program holds back its next one,
  // so that a mark drawn and blinked away at once is still seen.
  const DISPLAY_FRAME_MS = 1000 / 60;
  let pending = null;
  let frameRequested = false;
  let drawnAt = -Infinity;
  // The program has a picture of its own waiting until this one is drawn.
  let pictureHeld = false;

  function drawPicture() {
    frameRequested = false;
    if (!pending) return;
    const picture = pending;
    pending = null;
    renderer.draw(picture.rows, picture, picture.whole);
    drawnAt = performance.now();
    shown.framesShown++;
    if (shown.firstFrameAt === 0) shown.firstFrameAt = drawnAt;
    if (pictureHeld) {
      pictureHeld = false;
      // Its picture goes out now.
      page.pictureDrawn = true;
      if (page.wake) page.wake();
    }
  }

  function requestDraw() {
    frameRequested = true;
    if (!renderer.direct) {
      requestAnimationFrame(drawPicture);
      return;
    }
    const wait = drawnAt + DISPLAY_FRAME_MS - performance.now();
    if (wait > 0) {
      setTimeout(drawPicture, wait);
    } else {
      drawPicture();
    }
  }

  page.pictureWaiting = () => {
    pictureHeld = frameRequested && pending !== null;
    return pictureHeld;
  };

  // What is new joins what still waits: both pictures' new parts, the area
  // around them all, and the union of their rows.
  const PARTS_HELD = 32;
  function hold(next) {
    const last = pending;
    const samePlace = last && last.x === next.x && last.y === next.y && last.w === next.w &&
      last.h === next.h && last.frameWidth === next.frameWidth && last.frameHeight === next.frameHeight;
    if (samePlace) {
      next.parts = last.parts.concat(next.parts);
      const right = Math.max(last.ax + last.aw, next.ax + next.aw);
      const bottom = Math.max(last.ay + last.ah, next.ay + next.ah);
      next.ax = Math.min(last.ax, next.ax);
      next.ay = Math.min(last.ay, next.ay);
      next.aw = right - next.ax;
      next.ah = bottom - next.ay;
      const end = Math.max(last.fromRow + last.rowCount, next.fromRow + next.rowCount);
      next.fromRow = Math.min(last.fromRow, next.fromRow);
      next.rowCount = end - next.fromRow;
      next.whole = next.whole || last.whole;
      if (next.parts.length > PARTS_HELD) next.parts = [{ x: next.ax, y: next.ay, w: next.aw, h: next.ah }];
    } else if (last) {
      next.whole = true;
    }
    pending = next;
    if (!frameRequested) requestDraw();
  }

  let placed = null;  // where the last picture lies
  function isWhole(next) {
    const whole = !placed || placed.x !== next.x || placed.y !== next.y || placed.w !== next.w ||
      placed.h !== next.h || (next.ax === 0 && next.ay === 0 && next.aw === next.w && next.ah === next.h);
    placed = next;
    return whole;
  }

  page.showPicture = function (rows, x, y, w, h, parts) {
    const ax = Math.min(...parts.map((part) => part.x));
    const ay = Math.min(...parts.map((part) => part.y));
    const aw = Math.max(...parts.map((part) => part.x + part.w)) - ax;
    const ah = Math.max(...parts.map((part) => part.y + part.h)) - ay;
    const next = { rows: rows, x: x, y: y, w: w, h: h, ax: ax, ay: ay, aw: aw, ah: ah, parts: parts,
      fromRow: 0, rowCount: 0, frameWidth: 0, frameHeight: 0 };
    next.whole = isWhole(next);
    hold(next);
  };

  page.showFrame = function (rows, frame) {
    frame.rows = rows;
    frame.parts = [];
    frame.whole = isWhole(frame);
    hold(frame);
  };

  // The canvas has as many pixels as the screen shows of it (device pixels)
  // up to the limit, black where the picture does not reach.
  let canvasExact = null;  // none yet: the first fit always lays the canvas out
  const stage = document.getElementById('stage');
  let boxSized = false;  // the picture's box has a size of its own
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    // At a whole ratio the picture's box is whole CSS pixels, and so whole
    // device pixels, with black to the stage's edge: a box of a fraction
    // (a 4:3 stage 390 pixels wide is 292.5 high) would have the browser
    // resample the whole picture by a hair, blurring the rows in its middle.
    const whole = Number.isInteger(ratio);
    if (whole || boxSized) {
      const room = stage.getBoundingClientRect();
      for (const element of [canvas, document.getElementById('tiles')]) {
        if (!element) continue;
        element.style.width = whole ? Math.floor(room.width) + 'px' : '';
        element.style.height = whole ? Math.floor(room.height) + 'px' : '';
      }
      boxSized = whole;
    }
    const box = canvas.getBoundingClientRect();
    const wanted = { w: box.width * ratio, h: box.height * ratio };
    const limit = Math.min(1, MAX_CANVAS_SIDE / wanted.w, MAX_CANVAS_SIDE / wanted.h,
      Math.sqrt(MAX_CANVAS_PIXELS / (wanted.w * wanted.h)));
    const fit = limit < 1 ? Math.floor : Math.round;
    const pixelsWide = Math.max(1, fit(wanted.w * limit));
    const pixelsHigh = Math.max(1, fit(wanted.h * limit));
    // Whether the screen shows the canvas's pixels as they are, unscaled.
    const exact = pixelsWide === wanted.w && pixelsHigh === wanted.h;
    if (pixelsWide === canvas.width && pixelsHigh === canvas.height && exact === canvasExact) return;
    canvas.width = pixelsWide;
    canvas.height = pixelsHigh;
    canvasExact = exact;
    renderer.clear(limit < 1, exact);
    pending = null;
    placed = null;
    send([PAGE_CANVAS_SIZE, pixelsWide, pixelsHigh, renderer.kind === 'webgl' ? 1 : 0, 0]);
  }

  // A lost GPU context (a driver reset, too many pages with WebGL) comes back
  // empty: the program sends the whole picture again once it is restored.
  canvas.addEventListener('webglcontextlost', (event) => event.preventDefault());
  canvas.addEventListener('webglcontextrestored', () => {
    renderer.restore();
    pending = null;
    placed = null;
    send([PAGE_CANVAS_SIZE, canvas.width, canvas.height, 1, 0]);
  });
  const resized = new ResizeObserver(fitCanvas);
  resized.observe(stage);
  resized.observe(canvas);
  window.addEventListener('resize', fitCanvas);

  page.hidePointer = function (hidden) {
    canvas.style.cursor = hidden ? 'none' : '';
  };

  // The screen's text, for the clipboard, and for screen readers where the
  // player wants the whole screen read at each change.
  let readerMode = remembered('reader', 'on') === 'on';

  page.showText = function (text) {
    shown.text = text;
    if (!readerMode) screenText.textContent = text;
  };

  // Screen reader mode: what changed, said once (the program's host makes the
  // sentences from the game's state and the screen's text).
  page.announce = function (text) {
    shown.announced.push(text);
    if (!readerMode) return;
    const line = document.createElement('p');
    line.textContent = text;
    screenText.appendChild(line);
    while (screenText.childNodes.length > ANNOUNCEMENTS_KEPT) screenText.firstChild.remove();
  };

  function showReaderMode() {
    readerButton.setAttribute('aria-pressed', readerMode ? 'true' : 'false');
    screenText.textContent = readerMode ? '' : shown.text;
  }

  function toggleReaderMode() {
    readerMode = !readerMode;
    remember('reader', readerMode ? 'on' : 'off');
    showReaderMode();
    say(readerMode ? 'Screen reader mode: what changes is said.'
      : 'Screen reader mode off: the whole screen is read at each change.');
  }
  readerButton.addEventListener('click', (event) => {
    toggleReaderMode();
    backToPicture(event);
  });
  showReaderMode();

  function copyText() {
    const done = () => say('The screen\'s text is on the clipboard.');
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(shown.text).then(done, () => say('No clipboard here.'));
    } else {
      say('No clipboard here.');
    }
  }
  page.copyText = copyText;
  // A control clicked with the pointer hands the keys back to the game; one
  // pressed from the keyboard keeps the focus where the player put it.
  function backToPicture(event) {
    if (event && event.detail > 0) canvas.focus();
  }

  document.getElementById('copy').addEventListener('click', (event) => {
    copyText();
    backToPicture(event);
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
    savedOnce = true;
  }

  page.recordingSaved = function (path, error) {
    if (error) {
      say('The session could not be recorded: ' + error);
      return;
    }
    page.recording = new Blob([FS.readFile(path)], { type: 'text/plain' });
    if (page.downloadWanted) download();
  };

  // Saving ends the recording: a second save gives the same file and says so.
  let savedOnce = false;
  function saveRecording() {
    if (page.recording) {
      const again = savedOnce;
      download();
      if (again) {
        say('The recording ended when it was first saved; this is the same file again, ' +
          RECORDING_NAME + '.');
      }
      return;
    }
    page.downloadWanted = true;
    send([PAGE_SAVE_RECORDING, 0, 0, 0, 0]);
  }
  document.getElementById('record').addEventListener('click', (event) => {
    saveRecording();
    backToPicture(event);
  });

  // The sound: Web Audio takes the program's samples a block at a time.
  // Browsers let it start only on a key or a click.
  let audio = null;
  let gain = null;
  let muted = remembered('muted', 'no') === 'yes';
  let volume = Math.min(100, Math.max(0, Number(remembered('volume', '100')) || 0));
  let programStarted = false;

  // How far from now, in milliseconds, a block scheduled at `playbackTime`
  // of the audio clock plays.
  function playsIn(playbackTime) {
    return (playbackTime - audio.currentTime) * 1000;
  }

  // The sound is made ready with the page; it plays once the browser lets
  // it run, at once where the browser allows that, or else on the first key
  // or click.
  // One block of the program's samples, for the moment `playbackTime` of
  // the audio clock.
  function soundBlock(out, playbackTime) {
    const samples = shown.soundState === 'on'
      ? Module._korvelanFillSound(out.length, playsIn(playbackTime)) : 0;
    if (samples && !muted) {
      out.set(Module.HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
    } else {
      out.fill(0);
    }
    if (shown.captured) shown.captured.push(Float32Array.from(out));
    if (shown.soundState === 'on' && Module._korvelanSoundMayRest()) audio.suspend();
  }

  // The audio thread plays the blocks the page sends it, this many ahead: a
  // block is made as one goes out, for when those before it have played.
  const BLOCKS_AHEAD = 2;
  let soundNode = null;
  let nextBlockAt = 0;

  function sendBlock() {
    if (!audio) return;
    const block = new Float32Array(SOUND_BLOCK);
    soundBlock(block, nextBlockAt);
    nextBlockAt += SOUND_BLOCK / audio.sampleRate;
    soundNode.port.postMessage(block, [block.buffer]);
  }

  function startBlocks() {
    nextBlockAt = audio.currentTime + SOUND_BLOCK / audio.sampleRate;
    for (let i = 0; i < BLOCKS_AHEAD; ++i) sendBlock();
  }

  // Browsers without an audio thread for pages (or a page not served
  // securely) make the blocks on the page's own thread as they play.
  function soundOnPageThread() {
    const node = audio.createScriptProcessor(SOUND_BLOCK, 0, 1);
    node.onaudioprocess = (event) => soundBlock(event.outputBuffer.getChannelData(0), event.playbackTime);
    node.connect(gain);
    soundRuns();
  }

  function soundOnAudioThread() {
    soundNode = new AudioWorkletNode(audio, 'korvelan-sound', { numberOfInputs: 0, outputChannelCount: [1] });
    soundNode.port.onmessage = (event) => {
      if (!audio) return;
      if (event.data.dry) {
        // No block yet, or the blocks ran out (a busy page): the line starts
        // again from now.
        startBlocks();
      } else {
        sendBlock();
      }
    };
    soundNode.connect(gain);
    soundRuns();
  }

  let soundReady = false;
  function makeSound() {
    const Context = window.AudioContext || window.webkitAudioContext;
    try {
      // The rate the desktop plays at; the browser resamples for its device.
      audio = new Context({ sampleRate: 48000 });
      gain = audio.createGain();
      gain.gain.value = volume / 100;
      gain.connect(audio.destination);
      audio.onstatechange = soundRuns;
    } catch (error) {
      noSound();
      return;
    }
    const ready = () => {
      soundReady = true;
    };
    if (audio.audioWorklet) {
      audio.audioWorklet.addModule('korvelan-sound.js').then(() => {
        ready();
        soundOnAudioThread();
      }, () => {
        ready();
        soundOnPageThread();
      });
    } else {
      ready();
      soundOnPageThread();
    }
  }

  function soundRuns() {
    if (!audio || !soundReady || audio.state !== 'running' || shown.soundState === 'on' ||
      !programStarted) return;
    shown.sampleRate = audio.sampleRate;
    Module._korvelanStartSound(audio.sampleRate, SOUND_BLOCK);
    shown.soundState = 'on';
    showSound();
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

  // The button says what it does: before the browser lets the sound run it
  // starts it; then it turns the sound off and on.
  function showSound() {
    if (shown.soundState === 'none') return;
    const waiting = shown.soundState === 'waiting';
    soundButton.textContent = waiting ? 'Start sound' : muted ? 'Sound off' : 'Sound on';
    soundButton.setAttribute('aria-pressed', !waiting && !muted ? 'true' : 'false');
    volumeSlider.value = String(volume);
  }

  function toggleSound() {
    muted = !muted;
    remember('muted', muted ? 'yes' : 'no');
    showSound();
  }
  page.toggleSound = toggleSound;
  page.wakeSound = () => {
    if (audio) audio.resume();
  };

  function soundControl() {
    if (shown.soundState === 'waiting') {
      muted = false;
      remember('muted', 'no');
      startSound();
      showSound();
    } else {
      toggleSound();
    }
  }
  soundButton.addEventListener('click', (event) => {
    soundControl();
    backToPicture(event);
  });
  volumeSlider.addEventListener('input', () => {
    volume = Number(volumeSlider.value);
    remember('volume', volume);
    if (gain) gain.gain.value = volume / 100;
  });
  showSound();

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
    // The program has no use for Tab: it takes the player to the controls.
    if (event.code === 'Tab' && !event.ctrlKey && !event.altKey) return;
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

  // The page's own keys, Alt+Shift with a letter, wherever the focus is; the
  // game never sees them.
  const PAGE_KEYS = {
    KeyS: soundControl,
    KeyF: () => toggleFullscreen(),
    KeyT: copyText,
    KeyR: saveRecording,
    KeyA: toggleReaderMode,
    KeyB: () => send([PAGE_READ_BOARD, 0, 0, 0, 0]),
    KeyP: () => canvas.focus(),
  };
  window.addEventListener('keydown', (event) => {
    if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return;
    const action = PAGE_KEYS[event.code];
    if (!action) return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat) action();
  }, true);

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

  // The strip of keys for touch screens, and on any screen for whoever asks
  // for it: its text field takes what an input method or an on-screen
  // keyboard types, which never comes to the picture as a key.
  const keyStrip = document.getElementById('keys');
  const showKeys = document.getElementById('showKeys');
  function stripShown() {
    showKeys.setAttribute('aria-pressed', keyStrip.classList.contains('shown') ? 'true' : 'false');
  }
  new MutationObserver(stripShown).observe(keyStrip, { attributes: true, attributeFilter: ['class'] });
  showKeys.addEventListener('click', () => keyStrip.classList.toggle('shown'));
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
    document.getElementById('keys').classList.add('shown');
  }
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      startSound();
      keyEvent(button.dataset.code, button.dataset.key,
        button.dataset.shift ? { shiftKey: true, getModifierState: (name) => name === 'NumLock' } : null);
    });
  }

  // Text typed with the phone's own keyboard enters as the PC's keys.
  const typing = document.getElementById('typing');
  typing.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    startSound();
    if (event.inputType === 'insertText' && event.data) {
      for (const character of event.data) send([PAGE_TEXT, character.codePointAt(0), 0, 0, 0]);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      keyEvent('Enter', 'Enter', null);
    } else if (event.inputType === 'deleteContentBackward') {
      keyEvent('Backspace', 'Backspace', null);
    }
  });
  typing.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape' || event.key === 'Backspace') {
      event.preventDefault();
      keyEvent(event.code || event.key, event.key, null);
    }
  });

  // Fullscreen without F11, which belongs to the game: the button, or a
  // double click outside the picture.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      const app = document.getElementById('app');
      if (app.requestFullscreen) app.requestFullscreen().catch(() => say('No fullscreen here.'));
    }
  }
  document.getElementById('fullscreen').addEventListener('click', (event) => {
    toggleFullscreen();
    backToPicture(event);
  });
  document.getElementById('bar').addEventListener('dblclick', (event) => {
    if (['bar', 'side', 'status'].includes(event.target.id)) toggleFullscreen();
  });
  canvas.addEventListener('dblclick', (event) => {
    if (canvas.style.cursor !== 'none') toggleFullscreen();
  });

  // The machine is on: the sound's time line can hang on its clock.
  page.started = function () {
    programStarted = true;
    soundRuns();
  };

  // The end: the last screen stays, the sound stops, and the page offers to
  // start again.
  page.ended = function () {
    shown.ended = true;
    page.events.length = 0;
    forgetSession();
    if (shown.soundState === 'on') shown.soundState = 'ended';
    if (audio) audio.close();
    audio = null;
    document.getElementById('end').classList.add('shown');
    document.getElementById('again').focus();
  };
  document.getElementById('again').addEventListener('click', () => location.reload());

  // A program that cannot load says which file failed and why, where the
  // picture would be: a reload does not mend a missing file.
  function fail(file, why) {
    if (shown.failed) return;
    shown.failed = file;
    const box = document.getElementById('failure');
    const title = document.createElement('p');
    title.textContent = 'KORVELAN cannot start: ' + file + ' did not load.';
    const reason = document.createElement('p');
    reason.textContent = why.charAt(0).toUpperCase() + why.slice(1) + '.';
    const mend = document.createElement('p');
    mend.textContent = 'The page needs its files side by side on the server: index.html, ' +
      'korvelan-page.js, korvelan.js and korvelan.wasm.';
    box.replaceChildren(title, reason, mend);
    box.classList.add('shown');
    canvas.hidden = true;
    const tiles = document.getElementById('tiles');
    if (tiles) tiles.hidden = true;
    say('');
  }

  function serverSaid(response) {
    return 'the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : '');
  }

  // The program's WebAssembly half, fetched by the page so that a failure can
  // be told apart: not there, not whole, or not runnable here.
  function instantiateWasm(imports, receive) {
    fetch('korvelan.wasm', { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error(serverSaid(response));
        const streamed = WebAssembly.instantiateStreaming &&
          response.headers.get('Content-Type') === 'application/wasm';
        return (streamed ? WebAssembly.instantiateStreaming(response, imports)
          : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)))
          .catch((error) => {
            throw new Error('it is not a whole WebAssembly program, perhaps cut short (' +
              error.message + ')');
          });
      }, () => {
        throw new Error('the server could not be reached');
      })
      .then((result) => receive(result.instance, result.module),
        (error) => fail('korvelan.wasm', error.message));
    return {};
  }

  function loadProgram() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('korvelan.wasm', 'this browser cannot run WebAssembly; a browser of recent years can');
      return;
    }
    const script = document.createElement('script');
    script.src = 'korvelan.js';
    script.onerror = () => {
      fetch('korvelan.js', { cache: 'no-store' }).then(
        (response) => fail('korvelan.js', response.ok ? 'the browser would not run it' : serverSaid(response)),
        () => fail('korvelan.js', 'the server could not be reached'));
    };
    document.body.appendChild(script);
  }

  window.addEventListener('error', (event) => {
    if (!programStarted && event.filename && /korvelan\.js$/.test(event.filename)) {
      fail('korvelan.js', 'it is not a whole script, perhaps cut short (' + event.message + ')');
    }
  });

  window.Module = {
    page: page,
    printErr: (text) => console.warn(text),
    instantiateWasm: instantiateWasm,
    onAbort: () => {
      if (programStarted) say('The program stopped with an error; reload the page to start again.');
    },
  };

  // A new build, once its files are all in, takes over from the next load;
  // the page says so and offers the reload.
  function offerNewBuild() {
    const box = document.getElementById('update');
    const text = document.createElement('span');
    text.textContent = 'A new version of KORVELAN is ready. ';
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'reload';
    button.textContent = 'Reload to play it';
    button.setAttribute('aria-keyshortcuts', 'Alt+Shift+N');
    button.addEventListener('click', () => location.reload());
    PAGE_KEYS.KeyN = () => location.reload();
    box.replaceChildren(text, button);
  }

  if ('serviceWorker' in navigator) {
    const hadBuild = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadBuild) offerNewBuild();
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  // The session is kept in the browser as it is played (its recording), so
  // that a reload, a crash or a closed tab loses nothing: the next visit
  // offers to play it again up to where it was and go on from there.
  const SESSION_PATH = '/korvelan-session.script.part';
  const RESUMED_PATH = '/korvelan-resume.script';
  const KEEP_INTERVAL = 2000;
  let keptLength = 0;

  function sessionStore(mode, work) {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) {
        reject(new Error('no storage'));
        return;
      }
      const opening = indexedDB.open('korvelan', 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore('sessions');
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const db = opening.result;
        const transaction = db.transaction('sessions', mode);
        const request = work(transaction.objectStore('sessions'));
        transaction.oncomplete = () => {
          db.close();
          resolve(request.result);
        };
        transaction.onerror = () => {
          db.close();
          reject(transaction.error);
        };
      };
    });
  }

  // A page that follows someone else's game keeps nothing of it: the game
  // kept is the player's own.
  const following = () => Boolean(page.online && page.online.role !== 0);

  function keepSession() {
    if (shown.ended || !programStarted || !window.FS || following()) return;
    let text;
    try {
      text = new TextDecoder().decode(FS.readFile(SESSION_PATH));
    } catch (error) {
      return;  // saved or ended: nothing more to keep
    }
    if (text.length === keptLength) return;
    keptLength = text.length;
    sessionStore('readwrite', (store) => store.put(text, 'current')).catch(() => {});
  }

  function forgetSession() {
    keptLength = 0;
    sessionStore('readwrite', (store) => store.delete('current')).catch(() => {});
  }

  setInterval(keepSession, KEEP_INTERVAL);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepSession();
  });
  window.addEventListener('pagehide', keepSession);

  page.caughtUp = function () {
    shown.resumed = true;
    say('Your game is back where you left it.');
    page.announce('Your game is back where you left it.');
  };

  // A kept session with something played in it is offered; the program waits
  // for the answer.
  function offerSession(text) {
    const dialog = document.getElementById('resume');
    dialog.classList.add('shown');
    const yes = document.getElementById('resumeYes');
    yes.focus();
    const answer = (resume) => {
      dialog.classList.remove('shown');
      if (resume) {
        say('Playing your game again up to where you left it...');
        window.Module.preRun = [() => FS.writeFile(RESUMED_PATH, text)];
      } else {
        forgetSession();
      }
      loadProgram();
      canvas.focus();
    };
    yes.addEventListener('click', () => answer(true), { once: true });
    document.getElementById('resumeNo').addEventListener('click', () => answer(false), { once: true });
  }

  makeSound();
  if (audio) audio.resume().then(soundRuns, () => {});
  canvas.focus();
  sessionStore('readonly', (store) => store.get('current')).then((text) => {
    if (typeof text === 'string' && /^@\d+ (key|mouse) /m.test(text) && !following()) {
      offerSession(text);
    } else {
      loadProgram();
    }
  }, loadProgram);
})();
