// Maintain Stock's actions in a real browser: the demo employee edits and saves an item on the
// detail page, scraps two ticked rows, opens an item's history from the row menu, clocks in and
// out of a job and downloads the register.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;

before(async () => {
  env = await startDemoBrowser({
    // The companion application's pages are not part of this server: answer them here.
    setup: (context) => context.route(/^https:\/\/[^/]*zorv\.example\//,
      (route) => route.fulfill({ contentType: 'text/html', body: 'companion page' })),
  });
  page = env.page;
});

after(async () => {
  await env?.close();
});

const shot = (name) => env.shot(name);
const login = () => page.locator('.z-form[data-form="TUniFormLogin"]');
const stock = () => page.locator('.z-form[data-form="TUniFormProcessStock"]');
const grid = () => stock().locator('.z-grid-wrap').first();
const title = async () => (await grid().locator('.z-grid-title').textContent()).trim();
const rowCells = (n) => grid().locator('tbody tr').nth(n).locator('td');
const menuItem = (caption) => page.locator('.z-popup .z-mi, .z-popup [role=menuitem], .z-popup li', { hasText: caption }).first();

async function messageOk(text) {
  const dlg = page.locator('.z-dialog');
  await dlg.waitFor();
  const shown = await dlg.locator('.z-dialog-text').textContent();
  if (text instanceof RegExp) assert.match(shown, text);
  else assert.equal(shown, text);
  await dlg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor({ state: 'detached' });
  return shown;
}

async function rowMenu(row, caption) {
  await rowCells(row).nth(3).click({ button: 'right' });
  await page.locator('.z-popup:not([hidden])').waitFor();
  await menuItem(caption).click();
}

test('the demo employee logs in to the stock register', async () => {
  await page.goto(env.server.url);
  await login().waitFor();
  const inputs = login().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo@zorv.example');
  await inputs.nth(1).fill('Demo-1234');
  await login().getByRole('button', { name: 'Login', exact: true }).click();
  await stock().waitFor();
  await grid().locator('.z-grid-title').waitFor();
  assert.match(await title(), /^Total Records Returned = \d+/);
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
  await messageOk('Changes Saved to Database');
  assert.equal(await name.inputValue(), 'Edited in the browser <b>"quoted"</b>');
  assert.equal(await stock().getByLabel('Internal Value').inputValue(), '12');
  await stock().getByLabel('Gross Weight').fill('3,5kg');
  await stock().getByRole('button', { name: 'Save Changes' }).click();
  await messageOk('"Gross Weight" is not a number: nothing was saved.');
  await stock().getByText('Stock Grid', { exact: true }).click();
  await grid().waitFor();
});

test('two ticked rows are scrapped on the chosen date', async () => {
  const before = await title();
  const ticks = grid().locator('tbody tr input[type=checkbox]');
  await ticks.nth(1).check();
  await ticks.nth(2).check();
  await stock().getByRole('button', { name: 'Scrap Selected Items' }).click();
  const panel = page.locator('.z-fpanel', { hasText: 'Select Scrapped Date' });
  await panel.waitFor();
  await shot('stock-actions-03-scrap-date');
  await panel.locator('input[type=date]').fill('2026-03-04');
  await panel.getByRole('button', { name: 'Set Date' }).click();
  await messageOk('Scrap/Destroy date posted is 2026-03-04');
  await page.waitForFunction(
    (b) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-title')?.textContent.trim() !== b,
    before);
  const after = Number((await title()).match(/Total Records Returned = (\d+)/)[1]);
  assert.equal(after, Number(before.match(/Total Records Returned = (\d+)/)[1]) - 2);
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
  await messageOk(/^Clocked in to Job # \d+$/);
  const reminder = page.locator('.z-fpanel', { hasText: 'Adding time to Job' });
  await reminder.waitFor();
  await shot('stock-actions-04-clocked-in');
  await rowMenu(0, 'Clock out from Selected Job');
  await messageOk(/^Clocked out of Job # \d+$/);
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
