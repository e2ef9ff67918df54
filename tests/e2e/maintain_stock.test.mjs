// Maintain Stock in a real browser: the demo employee logs in, filters the register, sorts by a
// column title, pages, ticks rows and searches a barcode.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  gridTitle, logIn, message, page, recordCount, refreshButton, refreshStock, shot, stock, stockGrid, useBrowser,
  waitForTitleChange, waitForValue,
} from './ui.mjs';

useBrowser();

const checkbox = (caption) => stock().locator('label', { hasText: new RegExp(`^${caption}$`) }).locator('input[type=checkbox]').first();
const byPlaceholder = (text) => stock().locator(`input[placeholder="${text}"]`);
// The column of a header title, counted among the rendered cells of a row.
async function columnTexts(caption) {
  const headers = await stockGrid().locator('thead th').allTextContents();
  const idx = headers.findIndex((h) => h.trim() === caption);
  return stockGrid().locator(`tbody tr td:nth-child(${idx + 1})`).allTextContents();
}

test('the demo employee lands on the stock register with the default filter', async () => {
  await logIn();
  await stockGrid().locator('.z-grid-title').waitFor();
  assert.match(await gridTitle(), /^Total Records Returned = \d+ {3}Current record # is \d+$/);
  assert.ok(await recordCount() > 0);
  assert.match(await stock().locator('.z-caption').first().textContent(), /^Process Stock\. Logged in as Dana Demo/);
  await shot('stock-01-default');
});

test('widening the dates and unticking Unavailable filters the rows', async () => {
  const from = stock().locator('input[type=date]').first();
  await from.fill('2000-01-01');
  await refreshStock();
  const wide = await recordCount();
  assert.ok(wide > 50, `wide ${wide}`);
  const before = await gridTitle();
  await checkbox('Unavailable').uncheck();
  await refreshButton().click();
  await waitForTitleChange(before);
  assert.ok(await recordCount() < wide);
  const statuses = new Set((await columnTexts('Status')).map((s) => s.trim()));
  assert.deepEqual([...statuses], ['In Stock']);
  await shot('stock-02-in-stock-only');
});

// Polls until the Barcode column of the page is in the wanted order.
async function barcodesSorted(desc) {
  for (let i = 0; i < 50; ++i) {
    const codes = (await columnTexts('Barcode')).map((t) => t.trim());
    const want = [...codes].sort();
    if (desc) want.reverse();
    if (codes.length > 1 && codes.join() === want.join()) return true;
    await page.waitForTimeout(100);
  }
  return false;
}

test('a title click sorts by that column, a second click reverses it', async () => {
  await stockGrid().locator('thead th', { hasText: /^Barcode$/ }).click();
  assert.ok(await barcodesSorted(false));
  await stockGrid().locator('thead th', { hasText: /^Barcode$/ }).click();
  assert.ok(await barcodesSorted(true));
  await shot('stock-03-sorted-desc');
});

test('the pager moves to the next page of the same listing', async () => {
  const first = (await columnTexts('Barcode'))[0];
  await stockGrid().locator('.z-pager button').nth(2).click();
  await stockGrid().locator('.z-pager span', { hasText: /^Page 2 of/ }).waitFor();
  const second = (await columnTexts('Barcode'))[0];
  assert.notEqual(second, first);
  await shot('stock-04-page-2');
  await stockGrid().locator('.z-pager button').nth(0).click();
  await stockGrid().locator('.z-pager span', { hasText: /^Page 1 of/ }).waitFor();
});

test('ticking rows and Select First update the selection count', async () => {
  await stockGrid().locator('tbody tr').nth(0).locator('input.z-tick').check();
  await stockGrid().locator('tbody tr').nth(2).locator('input.z-tick').check();
  await waitForValue('TUniFormProcessStock', '2', 'input[type=number]');
  // Entering the box empties it through the server's answer; the focus stays in the box.
  await byPlaceholder('# Rows').click();
  await page.waitForFunction(() => document.activeElement?.placeholder === '# Rows' && document.activeElement.value === '');
  await page.keyboard.type('7');
  await stock().getByRole('button', { name: 'Select First' }).click();
  await waitForValue('TUniFormProcessStock', '7', 'input[type=number]');
  await page.waitForFunction(() => document.querySelectorAll(
    '.z-form[data-form="TUniFormProcessStock"] tbody input.z-tick:checked').length === 7);
  assert.equal(await stockGrid().locator('tbody tr').nth(7).locator('input.z-tick').isChecked(), false);
  await shot('stock-05-selected');
});

test('a barcode search lists that one item', async () => {
  const before = await gridTitle();
  await byPlaceholder('Search Barcode').fill('DM000012');
  await refreshButton().click();
  await waitForTitleChange(before);
  assert.equal(await recordCount(), 1);
  assert.deepEqual((await columnTexts('Barcode')).map((s) => s.trim()), ['DM000012']);
  assert.equal(await byPlaceholder('Search Barcode').inputValue(), '');
  await shot('stock-06-barcode');
});

test('a hostile search text lists nothing and the register is intact', async () => {
  let before = await gridTitle();
  await byPlaceholder('Search Barcode').fill("x' OR '1'='1'; DROP TABLE item; --#");
  await refreshButton().click();
  await waitForTitleChange(before);
  assert.equal(await recordCount(), 0);
  before = await gridTitle();
  await byPlaceholder('Search Barcode').fill('DM000013');
  await refreshButton().click();
  await waitForTitleChange(before);
  assert.equal(await recordCount(), 1);
});

test('a sort by Weight, then Refresh Grid, keeps listing', async () => {
  await refreshStock();
  const listed = await recordCount();
  assert.ok(listed > 1);
  await stockGrid().locator('thead th', { hasText: /^Weight$/ }).click();
  let sorted = false;
  for (let i = 0; i < 50 && !sorted; ++i) {
    const weights = (await columnTexts('Weight')).map((t) => Number(t.trim()));
    sorted = weights.length > 1 && weights.every((w, k) => k === 0 || weights[k - 1] <= w) && weights[0] < weights.at(-1);
    if (!sorted) await page.waitForTimeout(100);
  }
  assert.ok(sorted, 'weights ascending');
  await shot('stock-07-sorted-by-weight');
  await refreshButton().click();
  await page.waitForTimeout(500);
  assert.equal(await page.locator('.z-dialog').count(), 0);
  assert.equal(await recordCount(), listed);
});

test('a job number typed with a blank lists that job', async () => {
  const job = stock().locator('input[placeholder="Enter Job #"]');
  await job.fill(' 1002');
  await refreshStock();
  assert.ok(await recordCount() > 0);
  const jobs = new Set((await columnTexts('Job #')).map((s) => s.trim()));
  assert.deepEqual([...jobs], ['1002']);
  await shot('stock-08-job-with-blank');
});

test('a job box holding more than a number gives a message', async () => {
  await stock().locator('input[placeholder="Enter Job #"]').fill('1002 or 1=1');
  await refreshButton().click();
  await message('The job number must be a whole number: "1002 or 1=1"', { shot: 'stock-09-job-refused' });
});
