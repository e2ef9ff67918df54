// The framework in a real browser: the check form's controls, dialogs, download, modal form,
// pushed progress, menus and tabs; forged requests; and a clean stop on SIGTERM.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { allowBrowserErrors, chromiumFlags } from './server.mjs';
import { env, form, idle, message, page, shot, useBrowser } from './ui.mjs';

// The framework's check forms on a server without the demo data; screenshots of the window only.
useBrowser({
  demo: false, args: ['--test-forms'], viewport: { width: 1280, height: 800 }, timeout: 10000, fullPage: false,
});

const checkForm = () => form('TFrameworkCheckForm');
const result = () => checkForm().locator('.z-label').filter({ hasNotText: 'Right-click' }).first();

test('a session opens on the main form with the session title', async () => {
  await page.goto(env.server.url);
  assert.equal(await page.title(), 'ZORV Lite');
  assert.equal(await checkForm().locator('.z-caption').textContent(), 'Framework check');
  await shot('01-opened');
});

test('typed text reaches the handler and hostile text shows as text', async () => {
  const hostile = '<b>"Ann"</b>';
  await page.getByLabel('Name').fill(hostile);
  await page.getByRole('button', { name: 'Greet' }).click();
  await message('Greetings sent to ' + hostile);
  assert.equal(await result().textContent(), `Hello ${hostile}, from 08/06/2025`);
  assert.equal(await page.locator('b').count(), 0);
  await shot('02-greeted');
});

test('a confirmation answer reaches its callback', async () => {
  await page.getByRole('button', { name: 'Delete' }).click();
  await message('Confirm you wish to delete Item Barcode <b>"Ann"</b>', { button: 'No' });
  await page.waitForFunction(() => document.body.innerText.includes('Kept'));
  await page.getByRole('button', { name: 'Delete' }).click();
  await message('Confirm you wish to delete Item Barcode <b>"Ann"</b>', { button: 'Yes' });
  await page.waitForFunction(() => document.body.innerText.includes('Deleted'));
});

test('a download from memory arrives with its name and bytes', async () => {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download' }).click()]);
  assert.equal(download.suggestedFilename(), 'check.txt');
  const stream = await download.createReadStream();
  let text = '';
  for await (const chunk of stream) text += chunk;
  assert.equal(text, 'bytes from memory\n');
});

test('a modal form masks the page and reports its result when closed', async () => {
  await page.getByRole('button', { name: 'Open dialog' }).click();
  const dialog = form('TFrameworkCheckDialog');
  await dialog.waitFor();
  assert.equal(await dialog.locator('.z-mask').count(), 1);
  assert.equal(await dialog.locator('input').inputValue(), '<b>"Ann"</b>');
  await shot('03-modal');
  // The mask is on top: the main form's buttons cannot be clicked.
  const hit = await page.evaluate(() => {
    const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Greet');
    const r = b.getBoundingClientRect();
    return document.elementFromPoint(r.x + 5, r.y + 5).className;
  });
  assert.equal(hit, 'z-mask');
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.body.innerText.includes('Dialog closed'));
});

test('progress pushed by a running handler shows before the handler ends', async () => {
  const seen = page.evaluate(() => new Promise((resolve) => {
    const texts = new Set();
    const timer = setInterval(() => {
      const p = document.querySelector('.z-progress span');
      if (p && p.textContent) texts.add(p.textContent);
      if (document.body.innerText.includes('Long work done')) { clearInterval(timer); resolve([...texts]); }
    }, 20);
  }));
  await page.getByRole('button', { name: 'Long work' }).click();
  const texts = await seen;
  assert.ok(texts.filter((t) => t.startsWith('Step') && t !== 'Step 5 of 5').length >= 2, JSON.stringify(texts));
});

test('check boxes, tabs, menus and the popup menu', async () => {
  await page.getByText('Sandbox').click();
  await page.waitForFunction(() => !document.querySelectorAll('.z-check input[type=checkbox]')[0].checked);
  assert.equal(await page.locator('.z-check input[type=checkbox]').nth(1).isChecked(), true);

  await page.getByRole('button', { name: 'Second page' }).click();
  await page.getByText('Contents of the second page').waitFor();
  await page.getByRole('button', { name: 'First page' }).click();

  await page.getByText('Tools').hover();
  await page.getByText('About...').click();
  await message('ZORV Lite framework check');

  await page.getByText('Right-click here').click({ button: 'right' });
  await page.locator('.z-popup:not([hidden])').waitFor();
  await shot('04-popup');
  await page.getByText('Rename...').click();
  await page.locator('.z-dialog-input').fill('Bob');
  await page.locator('.z-dialog button:text-is("OK")').click();
  await page.waitForFunction(() => document.querySelector('.z-edit input').value === 'Bob');
  // A prompt answered by Yes, No or Cancel tells which.
  for (const button of ['No', 'Cancel', 'Yes']) {
    await page.getByText('Right-click here').click({ button: 'right' });
    await page.getByText('Choose...').click();
    await page.locator('.z-dialog button:text-is("Cancel")').waitFor();
    assert.deepEqual(await page.locator('.z-dialog button').allTextContents(), ['Yes', 'No', 'Cancel']);
    await page.locator(`.z-dialog button:text-is("${button}")`).click();
    await page.getByText(`Chose ${button} with Bob`).waitFor();
  }
  await shot('05-end');
});

test('the data grid pages, ticks rows across pages and reports clicked cells', async () => {
  await page.getByRole('button', { name: 'Second page' }).click();
  const grid = page.locator('.z-grid-wrap');
  assert.equal(await grid.locator('tbody tr').count(), 15);
  await grid.locator('tr[data-row="2"] .z-tick').check();
  await page.getByText('Selected: 2').waitFor();
  await grid.locator('.z-pager button').nth(2).click();   // next page
  await grid.locator('tr[data-row="16"]').waitFor();
  await grid.locator('tr[data-row="17"] .z-tick').check();
  await page.getByText('Selected: 2 17').waitFor();
  await grid.locator('tr[data-row="18"] td[data-col="1"]').click();
  await page.getByText('Clicked Item 18').waitFor();
  assert.equal(await grid.locator('tr.z-current').getAttribute('data-row'), '18');
  await shot('06-grid');
  await page.getByRole('button', { name: 'First page' }).click();
});

test('controls inside a disabled group box are inert in the browser and refused by the server', async () => {
  const group = checkForm().locator('fieldset.z-group', { hasText: 'Lockable group' });
  const inside = group.getByRole('button', { name: 'Inside', exact: true });
  const clicks = group.locator('.z-label');

  await inside.click();
  await page.waitForFunction(() => document.body.textContent.includes('Inside clicks: 1'));

  await page.getByText('Lock group').click();
  await page.waitForFunction(() => document.querySelector('fieldset.z-group[inert]'));
  await shot('06-locked-group');
  // A pointer click lands on nothing inside, a script's click is not sent, the input takes no focus.
  const box = await inside.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await inside.evaluate((b) => b.click());
  await group.locator('input').first().focus();
  assert.equal(await page.evaluate(() => !!document.activeElement?.closest('fieldset.z-group')), false);
  await page.keyboard.type('typed while locked');
  // A forged event for the button still reaches the server, which refuses it.
  const id = await inside.getAttribute('id');
  await page.evaluate((target) => window.zorv.send(target, 'click'), id);
  await page.waitForTimeout(400);
  await idle();
  assert.equal(await clicks.textContent(), 'Inside clicks: 1');
  assert.equal(await group.locator('input').first().inputValue(), '');

  await page.getByText('Lock group').click();
  await page.waitForFunction(() => !document.querySelector('fieldset.z-group[inert]'));
  await inside.click();
  await page.waitForFunction(() => document.body.textContent.includes('Inside clicks: 2'));
});

test('an event too large to accept says so on screen, and the value goes with the next event', async () => {
  allowBrowserErrors(/status of 413/);
  const name = page.getByLabel('Name');
  await name.fill('x'.repeat(5 * 1024 * 1024));
  await page.getByRole('button', { name: 'Greet' }).click();
  await message('The data sent is too large to be accepted.', { shot: 'framework-too-large' });
  await name.fill('Ann');
  await page.getByRole('button', { name: 'Greet' }).click();
  await page.waitForFunction(() => document.body.innerText.includes('Hello Ann'));
  await page.locator('.z-dialog').getByRole('button', { name: 'OK' }).click();
});

test('an event whose answer was lost is sent again with its number and answered once', async () => {
  allowBrowserErrors(/ERR_CONNECTION_RESET|htmx:afterRequest|htmx:sendError/);
  const sent = [];
  let dropped = false;
  await page.route('**/event', async (route) => {
    sent.push(new URLSearchParams(route.request().postData()).get('_seq'));
    if (dropped) return route.continue();
    // The server runs the event, but its answer never reaches the page.
    dropped = true;
    await route.fetch();
    await route.abort('connectionreset');
  });
  await page.getByLabel('Name').fill('Bo');
  await page.getByRole('button', { name: 'Greet' }).click();
  await message('Greetings sent to Bo');
  await page.unroute('**/event');
  assert.equal(await result().textContent(), 'Hello Bo, from 08/06/2025');
  assert.ok(sent.length >= 2);
  assert.equal(sent[1], sent[0]);
  assert.equal(await page.locator('.z-dialog').count(), 0);
});

test('an uploaded file reaches its handler, larger than an event without files may be', async () => {
  const bytes = Buffer.alloc(6 * 1024 * 1024, 7);
  await checkForm().locator('input[type=file]').setInputFiles({ name: 'scan.bin', mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction(() => document.body.innerText.includes('Received scan.bin (6291456 bytes)'));
  // The page posts url-encoded events again afterwards.
  await page.getByLabel('Name').fill('Cy');
  await page.getByRole('button', { name: 'Greet' }).click();
  await message('Greetings sent to Cy');
});

test('the refresh key does not leave the session', async () => {
  await page.evaluate(() => { window.__stillHere = true; });
  await page.keyboard.press('F5');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__stillHere), true);
});

test('events without the session cookie or with a forged token run nothing', async () => {
  const token = await page.evaluate(() => document.body.getAttribute('data-session'));
  const outsider = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumFlags });
  try {
    const other = await outsider.newPage();
    const r = await other.request.post(env.server.url + 'event', { headers: { 'X-Zorv-Session': token }, form: { _c: 'c1', _e: 'click' } });
    assert.equal(r.status(), 410);
  } finally {
    await outsider.close();
  }
  const r2 = await page.request.post(env.server.url + 'event', {
    headers: { 'X-Zorv-Session': 'f'.repeat(32), 'HX-Request': 'true' }, form: { _c: 'c1', _e: 'click' } });
  assert.match(await r2.text(), /Your session has ended/);
});

test('the server ends cleanly on SIGTERM', async () => {
  await env.context.close();
  const { code, signal } = await env.server.stop();
  assert.equal(signal, null);
  assert.equal(code, 0);
});
