// HAProxy on 127.0.0.1 in front of korvelan-server processes, with the shipped
// configuration, TLS ended with a self-signed certificate made for the test.
// It needs no package, so the page's tests start it too. Every wait is bounded.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const CONFIG = new URL('../../packaging/haproxy-korvelan.cfg', import.meta.url);

export function has(program) {
  try {
    execFileSync('sh', ['-c', `command -v ${program}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// A free port on 127.0.0.1, for HAProxy to bind.
async function freePort() {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function portAnswers(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });
}

// The shipped configuration with this test's certificate, ports and servers.
// `openPort`, when given, is a plain port that is not sent on to TLS, for a
// client that speaks none.
function testConfig(shipped, certificate, ports, servers) {
  let config = shipped
    .replace('crt /etc/haproxy/certs/korvelan.pem', `crt ${certificate}`)
    .replace('bind :443 ', `bind 127.0.0.1:${ports.tls} `)
    .replace('bind :80', `bind 127.0.0.1:${ports.plain}`)
    .replace(/^ {4}log global\n/m, '')
    .replace(/^ {4}option httplog\n/m, '')
    .replace(/^ {4}server .*\n/gm, '')
    // Two descriptors a connection, within what the test may open.
    .replace(/^( {4}maxconn) \d+$/m, '$1 2000');
  for (const [i, server] of servers.entries())
    config += `    server korvelan${i + 1} 127.0.0.1:${server.port}\n`;
  assert.match(config, new RegExp(`bind 127\\.0\\.0\\.1:${ports.tls} ssl crt ${certificate}`));
  assert.match(config, /balance url_param room\n\s+hash-type consistent/);
  if (ports.open) {
    config += '\nfrontend korvelan_open\n' +
      `    bind 127.0.0.1:${ports.open}\n` +
      '    http-request del-header X-Forwarded-For\n' +
      '    option forwardfor\n' +
      '    default_backend korvelan_servers\n';
  }
  return config;
}

// HAProxy in front of `servers` (each { port }): resolves once it listens,
// with its ports, the certificate's PEM text for clients to trust, its log so
// far and a way to stop it.
export async function startHaproxy(servers, { open = false } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'korvelan-haproxy-'));
  const key = join(work, 'key.pem');
  const certificate = join(work, 'certificate.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', certificate,
  ], { stdio: 'ignore' });
  const ca = readFileSync(certificate);
  const bundle = join(work, 'korvelan.pem');
  writeFileSync(bundle, Buffer.concat([ca, readFileSync(key)]), { mode: 0o600 });

  const ports = { tls: await freePort(), plain: await freePort(), open: open ? await freePort() : 0 };
  const configFile = join(work, 'haproxy.cfg');
  writeFileSync(configFile, testConfig(readFileSync(CONFIG, 'utf8'), bundle, ports, servers));
  const child = spawn('haproxy', ['-db', '-f', configFile], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (data) => (log += data));
  let exited = false;
  child.on('exit', () => (exited = true));
  let listening = false;
  for (let i = 0; i < 250 && !listening && !exited; ++i) {
    listening = (await portAnswers(ports.tls)) && (!open || (await portAnswers(ports.open)));
    if (!listening) await new Promise((resolve) => setTimeout(resolve, 20));
  }
  if (!listening) {
    child.kill('SIGKILL');
    throw new Error(`HAProxy does not listen: ${log}`);
  }
  return {
    ...ports,
    ca,
    log: () => log,
    stop: () => child.kill('SIGTERM'),
  };
}
