// A virtual X server (Xvfb) for the tests that drive the desktop program's
// windows, on a display number nobody uses: no socket and no lock file, and
// the server answering (two tests may look at once; the loser tries the next).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves with the server's process and its display (":N"), on the first
// free number from `first` up to, not including, `last`.
export async function startXvfb(first, last) {
  for (let display = first; display < last; ++display) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                       { stdio: 'ignore' });
    for (let i = 0; i < 50 && xvfb.exitCode === null; ++i) {
      if (spawnSync('xdpyinfo', ['-display', `:${display}`], { timeout: 10000 }).status === 0)
        return { xvfb, display: `:${display}` };
      await sleep(100);
    }
    xvfb.kill();
  }
  throw new Error('no virtual X server could be started');
}
