// A TCP relay on 127.0.0.1 to the port given as its argument, run as a process
// of its own so that the test's waits never hold its traffic up. It tells its
// parent the port it listens on; told "cut", it drops every connection and
// refuses new ones until told "open".
import { connect, createServer } from 'node:net';

const port = Number(process.argv[2]);
const pairs = new Set();
let refusing = false;

const server = createServer((client) => {
  if (refusing) return client.resetAndDestroy();
  const upstream = connect(port, '127.0.0.1');
  client.setNoDelay(true);
  upstream.setNoDelay(true);
  const pair = [client, upstream];
  pairs.add(pair);
  const drop = () => {
    pairs.delete(pair);
    client.destroy();
    upstream.destroy();
  };
  client.on('error', drop).on('close', drop);
  upstream.on('error', drop).on('close', drop);
  client.pipe(upstream).pipe(client);
});

process.on('message', (message) => {
  if (message === 'open') refusing = false;
  if (message !== 'cut') return;
  refusing = true;
  for (const [client, upstream] of pairs) {
    client.resetAndDestroy();
    upstream.destroy();
  }
  process.send('cut');
});
// The parent's end is the relay's.
process.on('disconnect', () => process.exit(0));

server.listen(0, '127.0.0.1', () => process.send({ port: server.address().port }));
