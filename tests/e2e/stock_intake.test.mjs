// Booking stock against a job in a real browser: the demo employee logs in, opens Add Stock from
// Maintain Stock, picks a laptop, stages two test conditions, scans three serials with Add
// Multiple, types a job with special instructions and acknowledges them, clocks in and out of
// the job, submits, and finds the three serials in Maintain Stock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  env, form, logIn, menu, message, messages, page, refreshButton, shot, stock, typeSlowly, useBrowser,
  waitForEnabled, waitForValue,
} from './ui.mjs';

// The companion application's label page is not part of this server.
useBrowser({ companion: true });

const addStock = () => form('TUniFormAddStock');
const serials = ['e2e-sn-1', 'e2e-sn-2', 'e2e-sn-3'];

test('the employee logs in and opens Add Stock from Maintain Stock', async () => {
  await menu(await logIn(), 'Add Stock');
  await addStock().waitFor();
  assert.equal(await addStock().getByRole('button', { name: 'Add Test Conditions' }).isDisabled(), true);
});

test('a laptop is picked and two test conditions are staged', async () => {
  await typeSlowly(addStock().getByLabel('Template Search'), 'Lati', { focus: true });
  const result = addStock().locator('.z-grid td', { hasText: 'Latitude 5420 Laptop' });
  await result.waitFor();
  await result.dblclick();
  const tests = addStock().getByRole('button', { name: 'Add Test Conditions' });
  await waitForEnabled(null, 'Add Test Conditions');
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
  await waitForValue(null, '3');
  assert.equal(await addStock().getByLabel('Item Count').inputValue(), '3');
});

test('a job with instructions shows them until they are noted', async () => {
  await typeSlowly(addStock().getByLabel('Search Job #'), '1001', { focus: true });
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
  await message('Clocked in to Job # 1001');
  await addStock().getByRole('button', { name: 'Clock Out' }).waitFor();
  await addStock().getByText('Adding time to Job').waitFor();
  await addStock().getByText('Job # = 1001').waitFor();
  await shot('intake-04-clocked-in');
  await addStock().getByRole('button', { name: 'Clock Out' }).click();
  await messages('You are adding time to Job # 1001', 'Clocked out of Job # 1001');
  await addStock().getByRole('button', { name: 'Clock In' }).waitFor();
});

test('submitting books one item per serial, found in Maintain Stock', async () => {
  const popup = env.context.waitForEvent('page');
  await addStock().getByRole('button', { name: 'Submit and Retain' }).click();
  await message('3 Item(s) Added to Stock');
  const labels = await popup;
  await labels.close();
  // The submit emptied the job box: closing finds no job to clock out of, and says so.
  await addStock().locator('.z-close').first().click();
  await message('No valid job selected');
  await addStock().waitFor({ state: 'detached' });
  await refreshButton().click();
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
