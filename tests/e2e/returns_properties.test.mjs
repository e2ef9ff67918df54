// Item properties and returns in a real browser: the demo employee marks a deduction from
// Maintain Stock's row menu, issues an RMA for a sold item from the hub's "RMA / Returns",
// receives it good and finds it back in stock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  closeForm, contextMenu, form, hub, logIn, menu, message, page, refreshButton, shot, stock, stockGrid, tab,
  typeSlowly, useBrowser, waitForValue,
} from './ui.mjs';

useBrowser();

const props = () => form('TUniFormItemProperties');
const returns = () => form('TUniFReturns');

test('a deduction is marked from Maintain Stock\'s row menu', async () => {
  await logIn();
  await stockGrid().locator('tbody tr').first().waitFor();
  await contextMenu(stockGrid().locator('tbody tr').nth(0).locator('td').nth(3), 'Tests and Deductions');
  await props().waitFor();
  const barcode = props().getByLabel('Scan Barcode');
  await barcode.fill('DM000020');
  await props().getByRole('button', { name: 'Change Barcode' }).click();
  const row = props().locator('tbody tr', { hasText: 'Missing battery' }).first();
  await row.waitFor();
  assert.match(await row.textContent(), /No/);
  await contextMenu(row.locator('td').first(), 'Yes');
  await props().locator('tbody tr', { hasText: /Missing battery\s*Yes/ }).first().waitFor();
  await shot('returns-01-deduction');
  await closeForm(props());
});

test('an RMA is issued for a sold item from the hub', async () => {
  await closeForm(stock());
  await menu(hub(), 'Utilities', 'RMA / Returns');
  await returns().waitFor();
  await typeSlowly(returns().getByLabel('Search Barcode'), 'DM000016', { delay: 40 });
  const row = returns().locator('tbody tr', { hasText: 'DM000016' }).first();
  await row.waitFor();
  await row.locator('td').nth(2).click();
  await returns().getByRole('button', { name: 'Return Item' }).click();
  await page.getByPlaceholder('Type a reason').fill('Fan is noisy');
  await shot('returns-02-reason');
  await page.getByRole('button', { name: 'Approve RMA' }).click();
  const shown = await message(/^RMA reference RMA\d{7} Successfully created for Barcode DM000016$/);
  const rma = shown.match(/RMA\d{7}/)[0];
  await returns().locator('tbody tr', { hasText: 'DM000016' }).first().locator('td').nth(2).click();
  await tab(returns(), 'RMA Details').click();
  await waitForValue('TUniFReturns', rma);
  await returns().getByRole('button', { name: 'Received Good' }).click();
  await message('Item Taken Back Into Stock');
  await shot('returns-03-received');
  await closeForm(returns());
});

test('the returned item is back in stock', async () => {
  await menu(hub(), 'Process Stock');
  await stock().waitFor();
  const grid = stockGrid();
  await grid.locator('tbody tr').first().waitFor();
  await stock().locator('input[placeholder="Search Barcode"]').fill('DM000016');
  await refreshButton().click();
  await grid.locator('tbody tr', { hasText: 'DM000016' }).first().waitFor();
  assert.equal(await grid.locator('tbody tr').count(), 1);
  assert.match(await grid.locator('tbody tr').first().textContent(), /In Stock/);
  await shot('returns-04-in-stock');
});
