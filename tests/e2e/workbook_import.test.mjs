// Importing a workbook in a real browser. The import form is on no menu a user sees, so the server
// runs with --test-hidden-forms and the hand-over start opens it. The demo employee uploads a
// workbook, maps its columns, creates the import table, books one row and finds its items in
// Maintain Stock.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { env, form, handOverGuid, hub, menu, page, shot, stock, useBrowser, waitForValue } from './ui.mjs';

let dir;
let book;

useBrowser({ args: ['--test-hidden-forms'] });

before(() => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'zorv-e2e-book-'));
  book = path.join(dir, 'spring-delivery.xlsx');
  // Debian's python3-xlsxwriter writes the customer's workbook.
  execFileSync('/usr/bin/python3', ['-c', `
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet("Stock")
for r, row in enumerate([["Item Name", "Serial-No [1]", "Qty"], ["HDD", "S-1", 2],
                         ["E2E Tablet 10in", "S-2", 3], ["Laptop Computer", "S-3", 1]]):
    ws.write_row(r, 0, row)
wb.close()`, book]);
});

after(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const excel = () => form('TUniFormExcel');
const field = (label) => excel().locator('.z-page:not([hidden])').getByLabel(label, { exact: true });

async function mapLine(source, target, quantity = false) {
  await field('Source Fields').selectOption({ label: source });
  await field('Source Fields').dispatchEvent('dblclick');
  await excel().locator(`input[value="${source}"]`).first().waitFor();
  if (target) {
    await field('ZORV Fields').selectOption({ label: target });
    await field('ZORV Fields').dispatchEvent('dblclick');
    await excel().locator(`input[value="${target}"]`).first().waitFor();
  }
  const tick = excel().getByLabel('Indicates Quantity Value');
  if ((await tick.isChecked()) !== quantity) await tick.click();
  await excel().getByRole('button', { name: 'Map Fields' }).click();
  await excel().locator('option', { hasText: `${source} --> ` }).waitFor();
}

test('the test start opens the import form, and a workbook is read', async () => {
  await page.goto(`${env.server.url}?guid=${handOverGuid}&form=UniFormExcel`);
  await excel().waitFor();
  assert.equal(await excel().locator('.z-caption').first().textContent(), 'Import from Excel Utility');
  await excel().getByRole('button', { name: 'Read Sheet' }).click();
  await field('Default Tab Name').fill('Stock');
  await excel().locator('input[type=file]').setInputFiles(book);
  // The label is on the Capture Data tab, which gives way to Map Data once the sheet is read.
  await excel().getByText('There are 3 Records in Memory').waitFor({ state: 'attached' });
  await shot('import-01-read');
  assert.equal(await field('Table Name').count(), 0);   // the Map Data tab is on show now
  const sources = await field('Source Fields').locator('option').allTextContents();
  assert.deepEqual(sources, ['Item Name', 'Serial-No [1]', 'Qty']);
});

test('columns are mapped and the import table is created', async () => {
  await mapLine('Item Name', 'item_name');
  await mapLine('Qty', '', true);
  await excel().getByRole('button', { name: 'Done' }).click();
  await shot('import-02-mapped');
  await excel().locator('[data-tab]', { hasText: 'Create Table' }).click();
  assert.equal(await field('Table Name').inputValue(), 'Import_spring_delivery');
  await excel().getByRole('button', { name: 'Create and Populate Table' }).click();
  await excel().locator('.z-grid td', { hasText: 'E2E TABLET 10IN' }).waitFor();
  await shot('import-03-table');
});

test('a row is completed and booked', async () => {
  await excel().locator('.z-grid td', { hasText: 'E2E TABLET 10IN' }).click();
  await excel().getByText('Template DOES NOT Exist').waitFor({ state: 'attached' });
  await excel().locator('[data-tab]', { hasText: 'Missing Pieces' }).click();
  await field('Select Category').selectOption({ label: 'Computers' });
  await page.waitForTimeout(300);
  await field('Select Subcategory').selectOption({ label: 'Laptops' });
  await field('Origin Location').selectOption({ label: 'Main Warehouse' });
  await field('Job #').fill('10101');
  await field('Job #').press('Tab');
  await waitForValue(null, '6');
  assert.equal(await field('Quantity').inputValue(), '3');
  await field('Weight').fill('1.25');
  await shot('import-04-missing-pieces');
  await excel().getByRole('button', { name: 'Create Template and  Import' }).click();
  // Another row, then this one again: its template exists now.
  await excel().locator('[data-tab]', { hasText: 'Create Table' }).click();
  await excel().locator('.z-grid td', { hasText: 'LAPTOP COMPUTER' }).click();
  await excel().getByText('Template DOES NOT Exist').waitFor({ state: 'attached' });
  await excel().locator('.z-grid td', { hasText: 'E2E TABLET 10IN' }).click();
  await excel().getByText('Template Exists', { exact: true }).waitFor({ state: 'attached' });
  await excel().locator('.z-grid td', { hasText: 'E2E TABLET 10IN' }).and(page.locator('[style*="color"]')).waitFor();
  await shot('import-05-booked');
});

test('the booked items are listed in Maintain Stock', async () => {
  await excel().locator('.z-close').click();
  await menu(hub(), 'Process Stock');
  await stock().waitFor();
  const rows = stock().locator('.z-grid tbody tr', { hasText: 'E2E TABLET 10IN' }).filter({ hasText: /ZV\d{8}/ });
  await rows.first().waitFor();
  assert.equal(await rows.count(), 3);
  await shot('import-06-maintain-stock');
});
