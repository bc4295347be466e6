// KORVELAN's online sessions on the page: "Play online" in the bar, the
// connection to korvelan-server, the host's recording going out as a stream
// and the guest's input coming in, or, on a page opened by a link, the host's
// stream coming in for the program to follow and the player's input going
// out. The links are capabilities: they show only in the panel's fields the
// player copies them from, and go nowhere else.
'use strict';

(function () {
  const { PAGE_HOSTING, PAGE_PLAY_ALONE, PAGE_ID_LETTERS, PAGE_ID_BYTES } = KORVELAN_PROTOCOL;
  const PING_INTERVAL = 2000;
  const FIRST_RETRY = 500;
  const LAST_RETRY = 8000;
  // A room id made up at random is as good as never held already; a server
  // that keeps saying so is not to be argued with for long.
  const ROOM_ID_TRIES = 3;

  const page = window.Module.page;
  const status = document.getElementById('status');
  const canvas = document.getElementById('screen');
  const button = document.getElementById('online');
  const panel = document.getElementById('onlinePanel');
  const stateText = document.getElementById('onlineState');
  const invite = document.getElementById('invite');
  const links = document.getElementById('onlineLinks');
  const alone = document.getElementById('playAlone');

  // A link opens the page with its capability after '#', which the browser
  // never sends to any server, and then its room's id, which every request
  // of the room names so that a load balancer sends it where the room is
  // kept. A link from before room ids has none.
  const id = `[A-Za-z0-9_-]{${PAGE_ID_LETTERS}}`;
  const opened = new RegExp(`^#(play|watch)=(${id})(?:&room=(${id}))?$`).exec(location.hash);
  const online = {
    role: opened ? (opened[1] === 'play' ? 1 : 2) : 0,
    seat: opened ? '' : 'white',
    connection: 'off',
    rtt: null,
    recording: [],  // this machine's recorder's lines
    received: [],   // the followed stream's lines
    incoming: [],   // of those, the ones the program has yet to take
    guestInputs: [],
    checksMet: 0,
    faults: [],
    following: !!opened,
    hostAway: false,
    guestIn: false,
    ended: false,
  };
  page.online = online;
  window.korvelan.online = online;

  let socket = null;
  let sentUpTo = 0;
  let hostToken = null;
  let seatToken = null;
  let roomId = opened && opened[3] ? opened[3] : '';
  let roomIdTries = 0;
  let retry = FIRST_RETRY;
  let retryTimer = null;
  let pingTimer = null;
  let wanted = !!opened;  // a connection is wanted: one that drops is made again

  function announce(text) {
    status.textContent = text;
  }

  function wake() {
    if (page.wake) page.wake();
  }

  function tell(ints) {
    page.events.push({ ints: ints, code: '' });
    wake();
  }

  let lineWanted = null;  // the program waits for the stream's header
  online.awaitLine = function (wakeUp) {
    if (online.incoming.length) {
      wakeUp(0);
    } else {
      lineWanted = wakeUp;
    }
  };
  // Only what the program takes may wake it, or its waits would spin.
  online.waiting = () => (online.following && online.incoming.length > 0) ||
    (hostToken !== null && online.guestInputs.length > 0);
  online.takeStreamLine = () => (online.incoming.length ? online.incoming.shift() : null);
  online.takeGuestInput = () => (online.guestInputs.length ? online.guestInputs.shift() : null);

  online.recorded = function (line) {
    // Comments stay in the file; the stream holds what a machine plays.
    if (line.startsWith('#')) return;
    online.recording.push(line);
    sendStream();
  };

  // Only once every line recorded has gone out: the reach says none before it
  // is still to come.
  online.tellReach = function (message) {
    if (online.role !== 0 || !socket || socket.readyState !== WebSocket.OPEN || sentUpTo < 0 ||
        sentUpTo < online.recording.length) return;
    socket.send(message);
  };

  online.sendInput = function (request) {
    if (online.seat !== 'black' || !socket || socket.readyState !== WebSocket.OPEN) return;
    socket.send(request);
  };

  online.checked = function (index, difference) {
    if (!difference) {
      ++online.checksMet;
      return;
    }
    online.faults.push(index);
    if (socket && socket.readyState === WebSocket.OPEN) socket.send('fault ' + index);
    announce('This machine took another course than the host\'s at stream line ' + index +
      ': ' + difference);
  };

  online.streamEnded = function () {
    online.following = false;
    online.incoming.length = 0;
    online.ended = true;
    wanted = false;
    if (socket) socket.close(1000);
    announce('The online game has ended here: play on alone from this position, or save the recording.');
    show();
  };

  function sendStream() {
    if (online.role !== 0 || !socket || socket.readyState !== WebSocket.OPEN || sentUpTo < 0) return;
    while (sentUpTo < online.recording.length) socket.send('line ' + online.recording[sentUpTo++]);
  }

  // 128 bits from the browser's generator, in base64url.
  function newRoomId() {
    const bits = crypto.getRandomValues(new Uint8Array(PAGE_ID_BYTES));
    return btoa(String.fromCharCode(...bits)).replace(/\+/g, '-').replace(/\//g, '_')
      .replace(/=+$/, '');
  }

  function sessionUrl() {
    const url = new URL('session', location.href);
    url.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
    url.search = roomId ? '?room=' + roomId : '';
    url.hash = '';
    return url.href;
  }

  function greeting() {
    if (online.role === 0) return hostToken ? 'host ' + hostToken : 'host';
    const from = online.received.length;
    if (online.role === 1) return 'join ' + opened[2] + ' ' + from + (seatToken ? ' ' + seatToken : '');
    return 'watch ' + opened[2] + ' ' + from;
  }

  function connect() {
    retryTimer = null;
    online.connection = 'connecting';
    show();
    let ws;
    try {
      ws = new WebSocket(sessionUrl());
    } catch (error) {
      noServer();
      return;
    }
    socket = ws;
    let answered = false;
    sentUpTo = -1;
    ws.onopen = () => ws.send(greeting());
    ws.onmessage = (event) => {
      answered = true;
      received(String(event.data));
    };
    ws.onclose = (event) => {
      if (socket !== ws) return;
      socket = null;
      clearInterval(pingTimer);
      pingTimer = null;
      // A page from a static server has no session to open at all.
      if (!answered && hostToken === null && seatToken === null && online.received.length === 0 &&
          online.role === 0) {
        // Another room holds this id: the room is opened under another.
        if (event.code === 1008 && event.reason === 'room id in use' &&
            ++roomIdTries < ROOM_ID_TRIES) {
          roomId = newRoomId();
          connect();
          return;
        }
        if (event.code !== 1008) {
          noServer();
          return;
        }
      }
      if (event.code === 1008 || event.code === 1009) {
        announce('The server ended the online session: ' + (event.reason || 'refused'));
        wanted = false;
      }
      online.connection = wanted ? 'reconnecting' : 'off';
      show();
      if (wanted) {
        retryTimer = setTimeout(connect, retry);
        retry = Math.min(LAST_RETRY, retry * 2);
      }
    };
  }

  function noServer() {
    wanted = false;
    online.connection = 'no server';
    announce('Online play needs korvelan-server: this page comes from a server without it.');
    show();
  }

  function received(message) {
    const space = message.indexOf(' ');
    const kind = space < 0 ? message : message.slice(0, space);
    const rest = space < 0 ? '' : message.slice(space + 1);
    switch (kind) {
      case 'line':
        online.received.push(rest);
        online.incoming.push(rest);
        if (lineWanted) {
          const wakeUp = lineWanted;
          lineWanted = null;
          wakeUp(0);
        }
        wake();
        break;
      case 'reach':
        // The machine's to read, among the lines it follows; not a line of the recording.
        online.incoming.push(message);
        wake();
        break;
      case 'input':
        online.guestInputs.push(rest);
        wake();
        break;
      case 'room': {
        const [player, watch, token] = rest.split(' ');
        const first = hostToken === null;
        hostToken = token;
        const base = location.href.split('#')[0];
        const room = '&room=' + roomId;
        document.getElementById('playerLink').value = base + '#play=' + player + room;
        document.getElementById('watchLink').value = base + '#watch=' + watch + room;
        if (first) {
          tell([PAGE_HOSTING, 1, 0, 0, 0]);
          announce('Your game is open online: copy the player link for your opponent.');
        }
        break;
      }
      case 'seat': {
        const [seat, token] = rest.split(' ');
        online.seat = seat;
        if (token) seatToken = token;
        announce(seat === 'black' ? 'You play Black.' : 'You are watching.');
        break;
      }
      case 'at':
        online.connection = 'connected';
        retry = FIRST_RETRY;
        if (online.role === 0) {
          sentUpTo = Math.min(Number(rest), online.recording.length);
          sendStream();
        }
        startPings();
        break;
      case 'pong':
        online.rtt = Math.round(performance.now() - Number(rest));
        break;
      case 'guest':
        online.guestIn = rest === 'in';
        announce(online.guestIn ? 'Your opponent is here.' : 'Your opponent has gone.');
        break;
      case 'host':
        online.hostAway = rest === 'away';
        announce(online.hostAway ? 'Waiting for the host.' : 'The host is back.');
        break;
      case 'fault':
        online.faults.push(Number(rest));
        announce('A participant\'s machine took another course at stream line ' + rest + '.');
        break;
      case 'over':
        announce('The online session is over: ' + rest);
        wanted = false;
        break;
      default:
        break;
    }
    show();
  }

  function startPings() {
    if (pingTimer) return;
    const ping = () => {
      if (socket && socket.readyState === WebSocket.OPEN) socket.send('ping ' + performance.now().toFixed(1));
    };
    ping();
    pingTimer = setInterval(ping, PING_INTERVAL);
  }

  // Whose turn it is, as the program's game stands.
  function turnText() {
    if (!window.Module.calledRun) return '';
    const view = window.Module._korvelanOnlineView();
    if (view < 4) return '';
    return (view & 3) === 1 ? 'White to move' : 'Black to move';
  }

  const SEATS = { white: 'you play White', black: 'you play Black', watcher: 'you watch' };

  function show() {
    const parts = [online.connection];
    if (online.hostAway && online.following) parts.push('waiting for the host');
    if (online.role === 0 && hostToken) parts.push(online.guestIn ? 'opponent here' : 'no opponent yet');
    if (SEATS[online.seat] && (hostToken || online.role !== 0)) parts.push(SEATS[online.seat]);
    const turn = turnText();
    if (turn) parts.push(turn);
    if (online.rtt !== null && online.connection === 'connected') parts.push('round trip ' + online.rtt + ' ms');
    if (online.faults.length) parts.push(online.faults.length + ' differing checks');
    setText(stateText, parts.join(' · '));
    setHidden(invite, online.role !== 0 || hostToken !== null || online.connection === 'no server');
    setHidden(links, !(online.role === 0 && hostToken));
    setHidden(alone, !online.following);
    setText(button, online.connection === 'connected' ? 'Online' : 'Play online');
  }
  // The panel is looked at twice a second for the game's turn and the round
  // trip, but only what differs is written: a page rewritten as it stands is
  // laid out, painted and handed to screen readers again for nothing.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }
  function setHidden(element, hidden) {
    if (element.hidden !== hidden) element.hidden = hidden;
  }
  setInterval(show, 500);

  button.addEventListener('click', () => {
    const open = panel.hidden;
    panel.hidden = !open;
    button.setAttribute('aria-expanded', open ? 'true' : 'false');
    show();
    if (open) (invite.hidden ? stateText : invite).focus();
  });

  invite.addEventListener('click', () => {
    if (socket || online.role !== 0) return;
    wanted = true;
    roomId = newRoomId();
    roomIdTries = 0;
    connect();
  });

  for (const copy of document.querySelectorAll('#onlineLinks button')) {
    copy.addEventListener('click', () => {
      const field = document.getElementById(copy.dataset.field);
      const done = () => announce(copy.dataset.what + ' is on the clipboard.');
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(field.value).then(done, () => {
          field.select();
          announce('Select the ' + copy.dataset.what.toLowerCase() + ' and copy it.');
        });
      } else {
        field.select();
      }
    });
  }

  alone.addEventListener('click', () => {
    tell([PAGE_PLAY_ALONE, 0, 0, 0, 0]);
    canvas.focus();
  });

  if (opened) {
    panel.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    connect();
  }
  show();
})();
