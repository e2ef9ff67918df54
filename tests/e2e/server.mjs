// Starts the real server binary on a free loopback port with a folder of its own, and stops it;
// launches headless Chromium. Every test of a file that uses this harness fails when a page of
// its browser logged an error to the console or threw. What a test does on the pages is in ui.mjs.
import { spawn } from 'node:child_process';
import { afterEach } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export async function startServer(extraArgs = []) {
  const bin = process.env.ZORV_BIN;
  if (!bin) throw new Error('ZORV_BIN names the server binary');
  const dir = mkdtempSync(path.join(os.tmpdir(), 'zorv-e2e-'));
  const port = await freePort();
  const args = ['--bind', '127.0.0.1', '--port', String(port), '--files', path.join(dir, 'files'),
    '--cache', path.join(dir, 'cache'), '--temp', path.join(dir, 'temp'),
    '--db', `sqlite:${path.join(dir, 'zorv.sqlite')}`, '--sandbox-db', `sqlite:${path.join(dir, 'demo.sqlite')}`,
    ...extraArgs];
  if (process.env.ZORV_WEB_ROOT) args.push('--web-root', process.env.ZORV_WEB_ROOT);
  const child = spawn(bin, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (d) => { output += d; });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('server did not start: ' + output)), 20000);
    child.stdout.on('data', (d) => {
      output += d;
      if (output.includes('listening on')) { clearTimeout(timer); resolve(); }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`server exited with ${code}: ${output}`)); });
  });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  let stopped;
  return {
    url: `http://127.0.0.1:${port}/`,
    dir,
    output: () => output,
    // SIGTERM, then the exit status; the folder goes with it. Stopping twice is stopping once.
    stop() {
      stopped ??= (async () => {
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
        const result = await exited;
        clearTimeout(timer);
        rmSync(dir, { recursive: true, force: true });
        return result;
      })();
      return stopped;
    },
  };
}

const browserErrors = [];
let allowed = [];

// Errors a test provokes on purpose (a forged request the server refuses), until the test ends.
export function allowBrowserErrors(...patterns) {
  allowed.push(...patterns);
}

function watchPage(page) {
  const note = (text) => { if (!allowed.some((p) => p.test(text))) browserErrors.push(text); };
  page.on('console', (m) => { if (m.type() === 'error') note(`console error: ${m.text()} (${m.location().url})`); });
  page.on('pageerror', (e) => note(`page error: ${e.message}`));
}

afterEach(() => {
  allowed = [];
  if (browserErrors.length) throw new Error('the browser reported errors:\n' + browserErrors.splice(0).join('\n'));
});

// Headless Chromium on a fresh profile whose pages are watched for errors. Closing twice is
// closing once.
export async function launchBrowser(options = {}) {
  const { chromium } = await import('playwright-core');
  const profile = mkdtempSync(path.join(os.tmpdir(), 'zorv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args: chromiumFlags, ...options,
  });
  context.pages().forEach(watchPage);
  context.on('page', watchPage);
  let closed;
  return {
    context,
    close() {
      closed ??= context.close().then(() => rmSync(profile, { recursive: true, force: true }));
      return closed;
    },
  };
}

export const chromiumFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

// A server and a headless Chromium on a fresh profile, for one test file: by default the server
// runs on the demo databases. `setup(context)` runs before the first page opens (e.g. to answer
// outside hosts); `args` are further server options; `viewport`, the pages' default `timeout` and
// whether screenshots take the `fullPage` are the browser's.
export async function startBrowserSession({ demo = true, args = [], setup, viewport = { width: 1400, height: 1000 },
  timeout = 15000, fullPage = true } = {}) {
  const server = await startServer([...(demo ? ['--demo'] : []), ...args]);
  const browser = await launchBrowser({ viewport });
  const { context } = browser;
  if (setup) await setup(context);
  const page = context.pages()[0] || await context.newPage();
  page.setDefaultTimeout(timeout);
  const shots = process.env.ZORV_E2E_SHOTS;
  return {
    server, context, page,
    // Another page of the browser, with the same default timeout.
    async newPage() {
      const p = await context.newPage();
      p.setDefaultTimeout(timeout);
      return p;
    },
    // A screenshot of page `p` into ZORV_E2E_SHOTS, when that folder is given.
    async shot(name, p = page) {
      if (shots) await p.screenshot({ path: path.join(shots, name + '.png'), fullPage });
    },
    async close() {
      await browser.close();
      await server.stop();
    },
  };
}
