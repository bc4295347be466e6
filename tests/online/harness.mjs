// What the online tests share: korvelan-server started on 127.0.0.1 with a
// port of its choosing, and a raw WebSocket client that keeps every message
// and the close it got. Every wait is bounded and fails with what it waited for.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';

export const SERVER = process.env.KORVELAN_SERVER;

export function scratchFolder(name) {
  return mkdtempSync(join(tmpdir(), `korvelan-${name}-`));
}

// A page folder with one file, enough for the server to start.
export function scratchPage() {
  const page = scratchFolder('page');
  writeFileSync(join(page, 'index.html'), '<!doctype html><title>KORVELAN</title>\n');
  return page;
}

// Resolves with `what()` once it is truthy, checking every 20 ms.
export async function waitFor(description, what, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = what();
    if (value) return value;
    if (Date.now() > until) throw new Error(`waited ${timeoutMs} ms for ${description}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// korvelan-server on 127.0.0.1, on port 0 unless given; resolves once it says
// where it listens.
export async function startServer(page, extra = [], port = 0) {
  const child = spawn(SERVER, ['--listen', `127.0.0.1:${port}`, '--page', page, ...extra], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const server = { child, log: '', port: 0, exited: null };
  child.stderr.on('data', (data) => {
    server.log += data;
    const found = /at http:\/\/127\.0\.0\.1:(\d+)\//.exec(server.log);
    if (found) server.port = Number(found[1]);
  });
  child.on('exit', (code, signal) => (server.exited = { code, signal }));
  await waitFor('the server to listen', () => server.port || server.exited);
  if (!server.port) throw new Error(`the server did not start: ${server.log}`);
  return server;
}

export async function stopServer(server) {
  if (server.exited) return server.exited;
  server.child.kill('SIGTERM');
  return waitFor('the server to stop', () => server.exited);
}

// A room id as a host makes one up: 128 random bits in base64url.
export function newRoomId() {
  return randomBytes(16).toString('base64url');
}

// One participant's connection: messages as they came, and how it closed.
export class Peer {
  constructor(url, options = {}) {
    this.messages = [];
    this.closed = null;
    this.opened = false;
    this.failure = null;
    this.socket = new WebSocket(url, { perMessageDeflate: false, ...options });
    this.socket.on('open', () => (this.opened = true));
    this.socket.on('message', (data) => this.messages.push(data.toString()));
    this.socket.on('close', (code, reason) => {
      this.closed ??= { code, reason: reason.toString() };
    });
    // A refused upgrade or a reset: the close event follows.
    this.socket.on('error', (error) => (this.failure = error.message));
    this.socket.on('unexpected-response', (request, response) => {
      this.failure = `HTTP ${response.statusCode}`;
      this.closed = { code: response.statusCode, reason: 'refused before the upgrade' };
      request.destroy();
    });
  }
  async open() {
    await waitFor('the connection to open', () => this.opened || this.closed);
    if (!this.opened) throw new Error(`not opened: ${this.failure}`);
    return this;
  }
  say(message) {
    this.socket.send(message);
  }
  // The first message after the `seen` ones that starts with `prefix`.
  async expect(prefix, seen = 0, timeoutMs = 10000) {
    return waitFor(
      `a message starting "${prefix}" (have ${JSON.stringify(this.messages.slice(-3))}, ` +
        `closed ${JSON.stringify(this.closed)})`,
      () => this.messages.slice(seen).find((message) => message.startsWith(prefix)),
      timeoutMs,
    );
  }
  async closedWith(timeoutMs = 10000) {
    return waitFor('the connection to be closed', () => this.closed, timeoutMs);
  }
  lines() {
    return this.messages.filter((m) => m.startsWith('line ')).map((m) => m.slice(5));
  }
  end() {
    if (!this.closed) this.socket.terminate();
  }
}

// A room: its host, and its links from the host's greeting's answer.
export async function openRoom(url, options = {}) {
  const host = await new Peer(url, options).open();
  host.say('host');
  const [, player, watch, token] = (await host.expect('room ')).split(' ');
  return { host, player, watch, token };
}
