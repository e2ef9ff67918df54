// Selling and a compound's members in a real browser: the demo employee ticks two rows of the
// stock register, sells them to a demo customer at a price with an invoice window, sees them
// gone from the in-stock listing, then double-clicks a compound and sees its members.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  env, form, logIn, message, page, refreshStock, shot, stock, stockGrid, typeSlowly, useBrowser,
} from './ui.mjs';

// The companion application's pages (the invoice) are not part of this server.
useBrowser({ companion: true });

const sell = () => form('TUniFormSellStock');
const members = () => form('TUniFCompoundedItems');
const barcodes = async () => (await stockGrid().locator('tbody tr td:nth-child(3)').allTextContents()).map((s) => s.trim());

test('the demo employee logs in to the stock register', async () => {
  await logIn();
  await stockGrid().locator('.z-grid-title').waitFor();
});

test('two ticked rows are sold to a customer at a price, with the invoice opened', async () => {
  const headers = (await stockGrid().locator('thead th').allTextContents()).map((h) => h.trim());
  assert.equal(headers[2], 'Barcode');
  const before = await barcodes();
  const sold = [before[1], before[2]];
  const ticks = stockGrid().locator('tbody tr input[type=checkbox]');
  await ticks.nth(1).check();
  await ticks.nth(2).check();
  await stock().getByRole('button', { name: 'Sell Selected Items' }).click();
  await sell().waitFor();
  assert.equal(await sell().locator('.z-caption').first().textContent(), 'Sell Stock');
  const list = sell().locator('.z-grid-wrap').first();
  await list.locator('tbody tr').nth(1).waitFor();
  assert.deepEqual((await list.locator('tbody tr td:nth-child(2)').allTextContents()).map((s) => s.trim()).sort(), [...sold].sort());

  // The buyer, from the floating search panel.
  await typeSlowly(sell().getByLabel('Enter any Values Related to the Customer'), 'Acme Health', { delay: 40, focus: true });
  const found = sell().locator('.z-fpanel tbody tr', { hasText: 'Acme Health Systems' }).first();
  await found.waitFor();
  await shot('sell-01-customer-search');
  await found.dblclick();
  await sell().getByText('You have Selected Acme Health Systems').waitFor();
  await sell().getByRole('button', { name: 'Change Customer' }).waitFor();

  // 25 each with 8% tax on both ticked rows.
  await list.locator('tbody tr input[type=checkbox]').nth(0).check();
  await list.locator('tbody tr input[type=checkbox]').nth(1).check();
  await sell().getByLabel('Adjustment Range').selectOption('Selected Rows');
  // Entering a price or tax box clears it (the server answers the focus): type once it is clear.
  for (const [box, text] of [[sell().getByPlaceholder('Price', { exact: true }), '25'], [sell().getByLabel('Tax Percentage'), '8']]) {
    await box.click();
    await page.waitForTimeout(300);
    await box.pressSequentially(text);
  }
  await sell().getByRole('button', { name: 'Update', exact: true }).click();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFormSellStock"] input[placeholder="Total Price"]')?.value === '54');
  assert.equal(await sell().getByPlaceholder('Total Tax').inputValue(), '4');
  await shot('sell-02-priced');

  await sell().getByText('Generate Invoice').click();
  const invoice = env.context.waitForEvent('page');
  await sell().getByRole('button', { name: 'Finalize Sale' }).click();
  await message('Items successfully marked as sold');
  const win = await invoice;
  await win.waitForLoadState();
  assert.match(win.url(), /^https:\/\/Zorv\.zorv\.example\/invoice\.asp\?invno=SI-\d{6}$/i);
  await win.close();
  await sell().waitFor({ state: 'detached' });

  // The register lists them no more among the items in stock.
  await page.waitForFunction((codes) => {
    const cells = [...document.querySelectorAll('.z-form[data-form="TUniFormProcessStock"] .z-grid-wrap tbody tr td:nth-child(3)')];
    return cells.length > 0 && !cells.some((c) => codes.includes(c.textContent.trim()));
  }, sold);
  await shot('sell-03-sold');
});

test('a double click on a compound shows its members', async () => {
  await stock().locator('label', { hasText: /^Compound$/ }).locator('input[type=checkbox]').first().check();
  await stock().locator('input[placeholder="Search Barcode"]').fill('DMC00002');
  await refreshStock();
  assert.deepEqual(await barcodes(), ['DMC00002']);
  await stockGrid().locator('tbody tr').first().locator('td').nth(3).dblclick();
  await members().waitFor();
  await members().getByText('# of Items in Compound = 4').waitFor();
  const rows = members().locator('.z-grid-wrap tbody tr');
  assert.equal(await rows.count(), 4);
  assert.match((await rows.first().textContent()), /DMM00011/);
  await shot('sell-04-compound-members');
});
