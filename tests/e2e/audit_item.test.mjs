// Auditing by weight in a real browser: the demo employee opens a weighed batch from Maintain
// Stock's row menu, books one child piece, finishes the audit, and opens the audit-scrap pool.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  contextMenu, form, listBarcode, logIn, message, page, rowCells, shot, stock, stockGrid, typeSlowly, useBrowser,
  waitForEnabled, waitForText, waitForValue,
} from './ui.mjs';

useBrowser({ companion: true });

const audit = () => form('TUniFAuditItem');
const waste = () => form('TUniFWasteItems');

test('the demo employee logs in to the stock register', async () => {
  await logIn();
  await stockGrid().locator('.z-grid-title').waitFor();
  // The pool was weighed in two months ago: list from further back.
  await stock().locator('input[type=date]').first().fill('2000-01-01');
});

test('a weighed batch is audited: one laptop booked, then the audit finished', async () => {
  await listBarcode('DMG00002');
  await shot('audit-00-listed');
  await contextMenu(rowCells(0).nth(3), 'Audit Item', 'Use Audit Item');
  await audit().waitFor();
  await waitForText('TUniFAuditItem', 'Starting Weight = 420.5');
  assert.equal(await audit().getByLabel('Currently Auditing Item Barcode').inputValue(), 'DMG00002');
  await typeSlowly(audit().getByLabel('Search', { exact: true }), 'Latitude');
  const template = audit().getByLabel('Template', { exact: true });
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFAuditItem"] select option')]
    .some((o) => o.textContent === 'Latitude 5420 Laptop'));
  await template.selectOption({ label: 'Latitude 5420 Laptop' });
  await waitForValue('TUniFAuditItem', '3.5');
  // One piece: the single add is offered once the count is confirmed.
  const pieces = audit().getByLabel('Piece Count');
  await pieces.fill('1');
  await pieces.blur();
  const single = audit().getByRole('button', { name: 'Add as Single Immediately' });
  await waitForEnabled('TUniFAuditItem', 'Add as Single Immediately');
  await shot('audit-01-batch');
  await single.click();
  await message('Item(s) Added to Stock');
  await waitForText('TUniFAuditItem', 'Audited Weight = 3.5');
  assert.match(await audit().textContent(), /Remaining = 417/);
  await shot('audit-02-added');
  await audit().getByRole('button', { name: 'Finish Audit' }).click();
  await message('1 Items Added to Stock');
  await audit().waitFor({ state: 'detached' });
});

test('the audit-scrap pool opens with what went in and came out', async () => {
  // The pool is a compounded item.
  await stock().getByLabel('Compound', { exact: true }).check();
  await listBarcode('DM-AUDIT');
  await contextMenu(rowCells(0).nth(3), 'Audit Item', 'Show Waste Item');
  await waste().waitFor();
  assert.equal(await waste().getByLabel('Barcode', { exact: true }).inputValue(), 'DM-AUDIT');
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFWasteItems"] tbody tr'));
  // The audit just finished put its residual in: 420.5 - 3.5 - 45.
  await waitForText('TUniFWasteItems', '372');
  await shot('audit-03-pool');
  await waste().getByText('Weight Out', { exact: true }).click();
  await waitForText('TUniFWasteItems', 'Total Weight Out');
  await waste().getByRole('button', { name: 'Audit Item' }).click();
  await audit().waitFor();
  await waitForText('TUniFAuditItem', 'Starting Weight = ');
  assert.equal(await audit().getByRole('button', { name: 'Finish Audit' }).isDisabled(), true);
  await shot('audit-04-pool-audit');
});
