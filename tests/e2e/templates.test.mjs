// Templates in a real browser: the demo employee adds a favourite in My Favourites, books two
// rows of the Template Vault against a job, and saves an edit in the Template Viewer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  choose, closeForm, contextMenu, field, form, hub, idle, logInToHub, menu, message, page, shot, stock, stockGrid,
  useBrowser,
} from './ui.mjs';

// The label page belongs to the companion application.
useBrowser({ companion: true });

test('the demo employee adds a favourite to the vault', async () => {
  await menu(await logInToHub(), 'Manage Favourites');
  const fav = form('TUniFavourites');
  await fav.waitFor();
  await fav.locator('td', { hasText: 'ThinkPad T14 Laptop' }).first().waitFor();
  await choose(fav, 'Category', 'Phones');
  await choose(fav, 'Sub Category', 'Smartphones');
  await choose(fav, 'Template', 'Galaxy S21 Phone');
  await fav.getByRole('button', { name: 'Add to Vault' }).click();
  await fav.locator('td', { hasText: 'Galaxy S21 Phone' }).first().waitFor();
  await shot('templates-01-favourites');
  await closeForm(fav);
});

test('two vault rows are booked against a job', async () => {
  await menu(hub(), 'Process Stock');
  const grid = stockGrid();
  await grid.locator('tbody tr').first().waitFor();
  const titles = await grid.locator('thead th').allTextContents();
  const jobCol = titles.findIndex((t) => t.trim() === 'Job #');
  assert.ok(jobCol >= 0);
  const job = (await grid.locator('tbody tr').first().locator('td').nth(jobCol).textContent()).trim();
  assert.match(job, /^\d+$/);

  await menu(stock(), 'Show Vault');
  await message('Please Ensure you Have the Correct Job #');
  const vault = form('TUniFVault');
  await vault.waitFor();
  const rows = vault.locator('.z-panel .z-panel', { has: page.getByRole('button', { name: 'Select Tare' }) });
  await rows.nth(3).waitFor();
  assert.equal(await rows.count(), 4);
  // The last row is the new favourite.
  assert.equal(await rows.nth(3).locator('input[readonly]').first().inputValue(), 'Galaxy S21 Phone');

  await rows.nth(1).getByText('Selected').click();
  await rows.nth(1).locator('input[type=text]:not([readonly])').first().fill('3.5');
  await rows.nth(3).getByText('Selected').click();
  await rows.nth(3).locator('input[type=text]:not([readonly])').first().fill('0.4');
  await idle();
  // The tare picker fills the row it was opened for.
  await rows.nth(3).getByRole('button', { name: 'Select Tare' }).click();
  const tare = vault.locator('.z-fpanel', { hasText: 'Tare Weights' });
  await tare.locator('td', { hasText: 'Plastic tote' }).dblclick();
  await tare.waitFor({ state: 'hidden' });
  assert.equal(await rows.nth(3).locator('input[type=text]:not([readonly])').nth(1).inputValue(), '6');

  const jobBox = field(vault, 'Job #').locator('input');
  await jobBox.fill(job);
  await jobBox.blur();
  await idle();
  await shot('templates-02-vault');
  const popup = page.waitForEvent('popup');
  await vault.getByRole('button', { name: 'Submit', exact: true }).click();
  await message('Selected items submitted successfully!');
  await (await popup).close();
  await vault.waitFor({ state: 'detached' });
});

test('an edit saved in the Template Viewer shows again', async () => {
  const grid = stockGrid();
  await contextMenu(grid.locator('tbody tr').first().locator('td').nth(3), 'Edit Template');
  const viewer = form('TUniFTemplate');
  await viewer.waitFor();
  const name = field(viewer, 'Template Name').locator('input');
  const original = await name.inputValue();
  assert.notEqual(original, '');
  await name.fill(`${original} "Gen 2" <i>`);
  await field(viewer, 'Tech Cut').locator('input').fill('');
  await shot('templates-03-viewer');
  await viewer.getByRole('button', { name: 'Save Changes' }).click();
  await message('Edits Successfully Applied');
  assert.equal(await field(viewer, 'Tech Cut').locator('input').inputValue(), '0');
  await closeForm(viewer);

  await contextMenu(grid.locator('tbody tr').first().locator('td').nth(3), 'Edit Template');
  await viewer.waitFor();
  assert.equal(await field(viewer, 'Template Name').locator('input').inputValue(), `${original} "Gen 2" <i>`);
});
