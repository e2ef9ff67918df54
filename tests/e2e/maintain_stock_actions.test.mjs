// Maintain Stock's actions in a real browser: the demo employee edits and saves an item on the
// detail page, scraps two ticked rows, opens an item's history from the row menu, clocks in and
// out of a job and downloads the register.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  contextMenu, env, gridTitle, logIn, message, page, recordCount, rowCells, shot, stock, stockGrid, useBrowser,
  waitForTitleChange,
} from './ui.mjs';

useBrowser({ companion: true });

const rowMenu = (row, caption) => contextMenu(rowCells(row).nth(3), caption);

test('the demo employee logs in to the stock register', async () => {
  await logIn();
  await stockGrid().locator('.z-grid-title').waitFor();
  assert.match(await gridTitle(), /^Total Records Returned = \d+/);
  await shot('stock-actions-01-grid');
});

test('an item edited on the detail page is saved', async () => {
  await rowCells(0).nth(3).click();
  const barcode = (await rowCells(0).nth(2).textContent()).trim();
  await stock().getByText('Detailed Item View', { exact: true }).click();
  const name = stock().getByLabel('Item Name', { exact: true });
  await name.waitFor();
  assert.equal(await stock().getByLabel('Barcode', { exact: true }).inputValue(), barcode);
  await name.fill('Edited in the browser <b>"quoted"</b>');
  await stock().getByLabel('Internal Value').fill('12.5');
  await shot('stock-actions-02-detail');
  await stock().getByRole('button', { name: 'Save Changes' }).click();
  await message('Changes Saved to Database');
  assert.equal(await name.inputValue(), 'Edited in the browser <b>"quoted"</b>');
  assert.equal(await stock().getByLabel('Internal Value').inputValue(), '12');
  await stock().getByLabel('Gross Weight').fill('3,5kg');
  await stock().getByRole('button', { name: 'Save Changes' }).click();
  await message('"Gross Weight" is not a number: nothing was saved.');
  await stock().getByText('Stock Grid', { exact: true }).click();
  await stockGrid().waitFor();
});

test('two ticked rows are scrapped on the chosen date', async () => {
  const before = await recordCount();
  const title = await gridTitle();
  const ticks = stockGrid().locator('tbody tr input[type=checkbox]');
  await ticks.nth(1).check();
  await ticks.nth(2).check();
  await stock().getByRole('button', { name: 'Scrap Selected Items' }).click();
  const panel = page.locator('.z-fpanel', { hasText: 'Select Scrapped Date' });
  await panel.waitFor();
  await shot('stock-actions-03-scrap-date');
  await panel.locator('input[type=date]').fill('2026-03-04');
  await panel.getByRole('button', { name: 'Set Date' }).click();
  await message('Scrap/Destroy date posted is 2026-03-04');
  await waitForTitleChange(title);
  assert.equal(await recordCount(), before - 2);
});

test('"Show History" opens the item\'s history in a new window', async () => {
  const barcode = (await rowCells(0).nth(2).textContent()).trim();
  const popup = env.context.waitForEvent('page');
  await rowMenu(0, 'Show History');
  const history = await popup;
  await history.waitForLoadState();
  assert.match(history.url(), new RegExp(`/showassetdetails\\.asp\\?val1=${barcode}$`));
  await history.close();
});

test('clocking in shows the reminder and clocking out hides it', async () => {
  await rowMenu(0, 'Clock in to Selected Job');
  await message(/^Clocked in to Job # \d+$/);
  const reminder = page.locator('.z-fpanel', { hasText: 'Adding time to Job' });
  await reminder.waitFor();
  await shot('stock-actions-04-clocked-in');
  await rowMenu(0, 'Clock out from Selected Job');
  await message(/^Clocked out of Job # \d+$/);
  await reminder.waitFor({ state: 'hidden' });
});

test('"Export to Excel" downloads the register', async () => {
  const download = page.waitForEvent('download');
  await rowMenu(0, 'Export to Excel');
  const file = await download;
  assert.match(file.suggestedFilename(), /^Stock_Export_\d{8}-\d{6}\.xlsx$/);
  const stream = await file.createReadStream();
  const chunks = [];
  for await (const c of stream) chunks.push(c);
  const bytes = Buffer.concat(chunks);
  assert.equal(bytes.subarray(0, 2).toString(), 'PK');
});
