// The page's side of the program's calls (see page.h): the events the page's
// script queued, the yield to the browser in a wait, and what the program
// shows. The page's script (korvelan-page.js) sets Module.page before the
// program (korvelan.js) starts.
mergeInto(LibraryManager.library, {
  korvelan_takeEvent: function (event, eventInts, code, codeCapacity) {
    var next = Module.page.events.shift();
    if (!next) return 0;
    for (var i = 0; i < eventInts; ++i) HEAP32[(event >> 2) + i] = next.ints[i] | 0;
    stringToUTF8(next.code || '', code, codeCapacity);
    return 1;
  },

  korvelan_wait__deps: ['$Asyncify'],
  korvelan_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      var page = Module.page;
      if (page.events.length > 0 || page.pictureDrawn || (page.online && page.online.waiting())) {
        page.pictureDrawn = false;
        wakeUp(1);
        return;
      }
      var timer = setTimeout(function () {
        page.wake = null;
        wakeUp(0);
      }, milliseconds);
      page.wake = function () {
        clearTimeout(timer);
        page.wake = null;
        page.pictureDrawn = false;
        wakeUp(1);
      };
    });
  },

  korvelan_showPicture: function (rows, x, y, w, h, parts, partCount) {
    var at = parts >> 2;
    var list = [];
    for (var i = 0; i < partCount; ++i) {
      list.push({ x: HEAP32[at + 4 * i], y: HEAP32[at + 4 * i + 1], w: HEAP32[at + 4 * i + 2],
        h: HEAP32[at + 4 * i + 3] });
    }
    Module.page.showPicture(rows, x, y, w, h, list);
  },

  korvelan_showFrame: function (rows, place) {
    var at = place >> 2;
    var p = HEAP32.subarray(at, at + 14);
    Module.page.showFrame(rows, {
      frameWidth: p[0], frameHeight: p[1], fromRow: p[2], rowCount: p[3],
      x: p[4], y: p[5], w: p[6], h: p[7], preScaleX: p[8], preScaleY: p[9],
      ax: p[10], ay: p[11], aw: p[12], ah: p[13],
    });
  },

  korvelan_pictureWaiting: function () {
    return Module.page.pictureWaiting() ? 1 : 0;
  },

  korvelan_hidePointer: function (hidden) {
    Module.page.hidePointer(hidden !== 0);
  },

  korvelan_showText: function (utf8) {
    Module.page.showText(UTF8ToString(utf8));
  },

  korvelan_announce: function (utf8) {
    Module.page.announce(UTF8ToString(utf8));
  },

  korvelan_copyText: function () {
    Module.page.copyText();
  },

  korvelan_toggleSound: function () {
    Module.page.toggleSound();
  },

  korvelan_wakeSound: function () {
    Module.page.wakeSound();
  },

  korvelan_recordingSaved: function (path, error) {
    Module.page.recordingSaved(UTF8ToString(path), error ? UTF8ToString(error) : null);
  },

  korvelan_started: function () {
    Module.page.started();
  },

  korvelan_ended: function () {
    Module.page.ended();
  },

  korvelan_caughtUp: function () {
    Module.page.caughtUp();
  },

  korvelan_onlineRole: function () {
    return Module.page.online ? Module.page.online.role : 0;
  },

  korvelan_awaitStream__deps: ['$Asyncify'],
  korvelan_awaitStream: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.online.awaitLine(wakeUp);
    });
  },

  korvelan_takeStreamLine: function (line, capacity) {
    var next = Module.page.online.takeStreamLine();
    if (next === null) return 0;
    stringToUTF8(next, line, capacity);
    return 1;
  },

  korvelan_takeGuestInput: function (request, capacity) {
    var next = Module.page.online.takeGuestInput();
    if (next === null) return 0;
    stringToUTF8(next, request, capacity);
    return 1;
  },

  korvelan_streamLine: function (line) {
    if (Module.page.online) Module.page.online.recorded(UTF8ToString(line));
  },

  korvelan_tellReach: function (message) {
    if (Module.page.online) Module.page.online.tellReach(UTF8ToString(message));
  },

  korvelan_sendInput: function (request) {
    Module.page.online.sendInput(UTF8ToString(request));
  },

  korvelan_checked: function (index, difference) {
    Module.page.online.checked(index, UTF8ToString(difference));
  },

  korvelan_streamEnded: function () {
    Module.page.online.streamEnded();
  },
});
