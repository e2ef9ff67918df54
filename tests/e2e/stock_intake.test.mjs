// Booking stock against a job in a real browser: the demo employee logs in, opens Add Stock from
// Maintain Stock, picks a laptop, stages two test conditions, scans three serials with Add
// Multiple, types a job with special instructions and acknowledges them, clocks in and out of
// the job, submits, and finds the three serials in Maintain Stock.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;

before(async () => {
  env = await startDemoBrowser({
    // The companion application's label page is not part of this server: answer it here.
    setup: (context) => context.route('https://portal.zorv.example/**', (route) => route.fulfill({ contentType: 'text/html', body: 'labels' })),
  });
  page = env.page;
});

after(async () => {
  await env?.close();
});

const shot = (name) => env.shot(name);
const form = (name) => page.locator(`.z-form[data-form="${name}"]`);
const stock = () => form('TUniFormProcessStock');
const addStock = () => form('TUniFormAddStock');
const serials = ['e2e-sn-1', 'e2e-sn-2', 'e2e-sn-3'];

async function messageOk(text) {
  const dlg = page.locator('.z-dialog');
  await dlg.waitFor();
  assert.equal(await dlg.locator('.z-dialog-text').textContent(), text);
  // The next queued message may take its place at once: wait for this one to go.
  const shown = await dlg.elementHandle();
  await dlg.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction((e) => !e.isConnected, shown);
}

test('the employee logs in and opens Add Stock from Maintain Stock', async () => {
  await page.goto(env.server.url);
  const login = form('TUniFormLogin');
  await login.waitFor();
  const inputs = login.locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo@zorv.example');
  await inputs.nth(1).fill('Demo-1234');
  await login.getByRole('button', { name: 'Login', exact: true }).click();
  await stock().waitFor();
  await stock().locator('.z-menubar').getByText('Add Stock', { exact: true }).first().click();
  await addStock().waitFor();
  assert.equal(await addStock().getByRole('button', { name: 'Add Test Conditions' }).isDisabled(), true);
});

test('a laptop is picked and two test conditions are staged', async () => {
  const search = addStock().getByLabel('Template Search');
  await search.focus();
  await search.pressSequentially('Lati', { delay: 60 });
  const result = addStock().locator('.z-grid td', { hasText: 'Latitude 5420 Laptop' });
  await result.waitFor();
  await result.dblclick();
  const tests = addStock().getByRole('button', { name: 'Add Test Conditions' });
  await page.waitForFunction(() => [...document.querySelectorAll('button')].some(
    (b) => b.textContent === 'Add Test Conditions' && !b.disabled && !b.closest('.z-disabled')));
  await tests.click();
  const row = (text) => addStock().locator('tr', { hasText: text }).locator('input.z-tick');
  await row('Powers on').waitFor();
  await shot('intake-01-tests');
  await row('Powers on').check();
  await row('Display works').check();
  await page.waitForTimeout(300);
  await addStock().getByRole('button', { name: 'Submit', exact: true }).first().click();
  await row('Powers on').waitFor({ state: 'hidden' });
});

test('Add Multiple takes three scans and sets the item count', async () => {
  await addStock().getByRole('button', { name: 'Add Multiple' }).click();
  const dialog = form('TUniFormAddSerials');
  await dialog.waitFor();
  const scan = dialog.getByLabel('Scan Serial #');
  await scan.click();
  await page.waitForFunction(() => document.activeElement && document.activeElement.value === '');
  for (const s of serials) {
    await scan.pressSequentially(s, { delay: 20 });
    await scan.press('Enter');
    await dialog.locator('option', { hasText: s }).waitFor();
    assert.equal(await scan.inputValue(), '');
  }
  await shot('intake-02-serials');
  await dialog.getByRole('button', { name: 'Add Serial Numbers' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '3'));
  assert.equal(await addStock().getByLabel('Item Count').inputValue(), '3');
});

test('a job with instructions shows them until they are noted', async () => {
  const job = addStock().getByLabel('Search Job #');
  await job.focus();
  await job.pressSequentially('1001', { delay: 60 });
  const special = form('TUniFSpecial');
  await special.waitFor();
  await special.locator('td', { hasText: 'Call ahead 30 minutes' }).waitFor();
  assert.equal(await special.locator('.z-close').count(), 0);
  await shot('intake-03-instructions');
  await special.getByRole('button', { name: 'Noted!!!' }).click();
  await special.waitFor({ state: 'detached' });
  assert.equal(await addStock().getByLabel('Customer', { exact: true }).inputValue(), 'Acme Health Systems');
});

test('the clock runs on the job while clocked in', async () => {
  const clock = addStock().getByRole('button', { name: 'Clock In' });
  await clock.click();
  await messageOk('Clocked in to Job # 1001');
  await addStock().getByRole('button', { name: 'Clock Out' }).waitFor();
  await addStock().getByText('Adding time to Job').waitFor();
  await addStock().getByText('Job # = 1001').waitFor();
  await shot('intake-04-clocked-in');
  await addStock().getByRole('button', { name: 'Clock Out' }).click();
  await messageOk('You are adding time to Job # 1001');
  await messageOk('Clocked out of Job # 1001');
  await addStock().getByRole('button', { name: 'Clock In' }).waitFor();
});

test('submitting books one item per serial, found in Maintain Stock', async () => {
  const popup = env.context.waitForEvent('page');
  await addStock().getByRole('button', { name: 'Submit and Retain' }).click();
  await messageOk('3 Item(s) Added to Stock');
  const labels = await popup;
  await labels.close();
  // The submit emptied the job box: closing finds no job to clock out of, and says so.
  await addStock().locator('.z-close').first().click();
  await messageOk('No valid job selected');
  await addStock().waitFor({ state: 'detached' });
  await stock().getByRole('button', { name: 'Refresh Grid' }).first().click();
  for (const s of serials) {
    const rows = stock().locator('.z-grid tbody tr', { hasText: s.toUpperCase() });
    await rows.first().waitFor();
    assert.equal(await rows.count(), 1);
    assert.match(await rows.first().textContent(), /Latitude 5420 Laptop/);
  }
  await shot('intake-05-maintain-stock');
});

test('Multiple Barcodes narrows Maintain Stock to the scanned barcodes', async () => {
  const rows = stock().locator('.z-grid tbody tr', { hasText: /E2E-SN-[12]/ });
  const barcodes = (await rows.allTextContents()).map((t) => t.match(/ZV\d{8}/)[0]);
  assert.equal(barcodes.length, 2);
  await stock().getByRole('button', { name: 'Multiple Barcodes' }).click();
  const dialog = form('TUniFormAddSerials');
  await dialog.waitFor();
  const scan = dialog.getByLabel('Scan Barcode');
  assert.equal(await scan.inputValue(), 'Scan Barcode then press Enter');
  await scan.click();
  await page.waitForFunction(() => document.activeElement && document.activeElement.value === '');
  for (const b of [...barcodes, '<b>x</b>']) {
    await scan.pressSequentially(b.toLowerCase(), { delay: 20 });
    await scan.press('Enter');
    await dialog.locator('option', { hasText: b.toLowerCase() }).waitFor();
  }
  // Delete on the list removes the chosen entry.
  await dialog.locator('select').selectOption({ label: '<b>x</b>' });
  await dialog.locator('select').press('Delete');
  await dialog.locator('option', { hasText: '<b>x</b>' }).waitFor({ state: 'detached' });
  await dialog.getByRole('button', { name: 'Send Barcodes' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => /Total Records Returned = 2 /.test(
    document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-title')?.textContent || ''));
  const shown = (await stock().locator('.z-grid tbody tr').allTextContents()).map((t) => t.match(/ZV\d{8}/)[0]).sort();
  assert.deepEqual(shown, [...barcodes].sort());
  await shot('intake-06-multiple-barcodes');
});
