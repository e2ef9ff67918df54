// Move Stock, Compound Items and Contained Items in a real browser: the demo employee compounds
// two ticked rows under a new compound, moves a row to the north depot, and takes a desktop's
// listed part into stock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  contextMenu, form, logIn, message, page, recordCount, refreshButton, shot, stock, stockGrid, useBrowser,
} from './ui.mjs';

useBrowser();

// Tick boxes of rows in stock (the register also lists compound members, which are unavailable).
const ticks = () => stockGrid().locator('tbody tr', { hasText: 'In Stock' }).locator('input[type=checkbox]');

test('the demo employee logs in to the stock register', async () => {
  await logIn();
  await stockGrid().locator('.z-grid-title').waitFor();
});

test('two ticked rows are compounded under a new compound', async () => {
  await ticks().nth(0).check();
  await ticks().nth(1).check();
  await stock().getByRole('button', { name: 'Compound Selected Items' }).click();
  const dialog = form('TUniFCompoundItems');
  await dialog.waitFor();
  await dialog.getByLabel('Select Category').selectOption({ label: 'Storage' });
  await dialog.getByLabel('Select Subcategory').selectOption({ label: 'Bulk Lots' });
  await dialog.getByPlaceholder('Enter New Template Name').fill('Browser Pallet <i>"1"</i>');
  await dialog.getByText('Add a Pallet').click();
  await shot('compound-01-dialog');
  await dialog.getByRole('button', { name: 'Add Selected Items' }).click();
  await message(/^Items successfully compounded under barcode ZV\d{8}$/);
  await dialog.waitFor({ state: 'hidden' });
});

test('a ticked row is moved to the north depot', async () => {
  await refreshButton().click();
  await page.waitForFunction(
    () => document.querySelectorAll('.z-form[data-form="TUniFormProcessStock"] tbody tr input[type=checkbox]:checked').length === 0);
  await ticks().nth(0).check();
  await stock().getByRole('button', { name: 'Assign Selected Items' }).click();
  const dialog = form('TUniFAssign');
  await dialog.waitFor();
  await dialog.getByRole('button', { name: 'Assign Items' }).click();
  await message('Choose the location to move the items to.');
  const location = dialog.getByLabel('Move to Location');
  const north = await location.locator('option').filter({ hasText: /North/ }).first().textContent();
  await location.selectOption({ label: north });
  const person = dialog.getByLabel('Responsible Person');
  await page.waitForFunction(
    () => document.querySelectorAll('.z-form[data-form="TUniFAssign"] select')[1]?.options.length > 1);
  await person.selectOption({ index: 1 });
  await dialog.getByPlaceholder('Seal #').fill('SEAL-42');
  await shot('move-01-dialog');
  await dialog.getByRole('button', { name: 'Assign Items' }).click();
  await message(`Items Successfuly Assigned to ${north.trim()}`);
  await dialog.waitFor({ state: 'hidden' });
});

test('a desktop\'s listed part is taken into stock', async () => {
  const count = await recordCount();
  const row = stockGrid().locator('tbody tr', { hasText: 'OptiPlex' }).filter({ hasText: 'In Stock' }).first();
  // The register lists the newest items first: page on until a desktop in stock shows.
  for (let i = 0; i < 30 && (await row.count()) === 0; i++) {
    const pageText = await stockGrid().locator('.z-pager span').first().textContent();
    const next = stockGrid().locator('.z-pager button[data-page]').nth(2);
    if (await next.isDisabled()) break;
    await next.click();
    await page.waitForFunction(
      (old) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-pager span')?.textContent !== old,
      pageText);
  }
  await row.locator('td').nth(3).click();
  await contextMenu(row.locator('td').nth(3), 'Look Inside');
  const dialog = form('TUniFContained');
  await dialog.waitFor();
  const contents = dialog.locator('.z-grid-wrap tbody tr');
  assert.ok(await contents.count() >= 2);
  await dialog.getByRole('textbox').nth(1).fill('1');
  await dialog.getByRole('button', { name: 'Go' }).click();
  await page.waitForFunction(
    () => document.querySelectorAll('.z-form[data-form="TUniFContained"] tbody tr input[type=checkbox]:checked').length === 1);
  await shot('contained-01-dialog');
  await contextMenu(contents.nth(0).locator('td').nth(2), 'Take Selected into Stock');
  await page.waitForFunction(
    () => document.querySelectorAll('.z-form[data-form="TUniFContained"] tbody tr input[type=checkbox]:checked').length === 0);
  await dialog.locator('.z-close, [aria-label=Close], button[title=Close]').first().click();
  await dialog.waitFor({ state: 'detached' });
  // The part is a stock item of its own now: the register lists one more row.
  await refreshButton().click();
  await page.waitForFunction(
    (n) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-title')?.textContent.includes(`Total Records Returned = ${n} `),
    count + 1);
  assert.equal(await recordCount(), count + 1);
});
