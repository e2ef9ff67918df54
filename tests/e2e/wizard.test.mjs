// The Category Set Wizard in a real browser: the demo employee opens it from the hub, creates a
// category set on the Templates tab, finds it on Review Progress and fills in a value of its
// templates in one bulk update, then adds a vehicle on the Metadata tab. Any console error fails
// the run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { form, logInToHub, menu, message, page, shot, tab, useBrowser } from './ui.mjs';

useBrowser();

const wizard = () => form('TUniFWizard');
const grid = () => wizard().locator('.z-grid-wrap').first();

test('the demo employee opens the wizard from the hub', async () => {
  await menu(await logInToHub(), 'Utilities', 'Setup Wizard');
  await wizard().waitFor();
  await wizard().getByText('Welcome to the Category Set Wizard').waitFor();
  await shot('wizard-01-start');
  await wizard().locator('button.z-c', { hasText: /^Next$/ }).click();
  await wizard().getByPlaceholder('Enter Category Name').waitFor();
});

test('a category set is created from the Templates tab', async () => {
  await wizard().getByPlaceholder('Enter Category Name').fill('Audio <b>Gear</b>');
  for (const name of ['Speakers', 'Amplifiers']) {
    await wizard().getByPlaceholder('Enter New Subcategory Name').fill(name);
    await wizard().getByRole('button', { name: 'Add to List' }).first().click();
    await wizard().locator('option', { hasText: name }).waitFor();
  }
  await wizard().getByPlaceholder('Enter New Template Name').fill("Studio Monitor 'XL'");
  await wizard().getByRole('button', { name: 'Add to List' }).nth(1).click();
  await wizard().locator('option', { hasText: "Studio Monitor 'XL' |" }).waitFor();
  await shot('wizard-02-templates');
  await wizard().getByRole('button', { name: 'Submit Screen Data' }).click();
  await message(/Templates Added Successfully/);
});

test('Review Progress lists the new set and a bulk update fills in its weight', async () => {
  await tab(wizard(), 'Review Progress').click();
  await grid().locator('td', { hasText: "StudioMonitor'XL'" }).first().waitFor();
  assert.equal(await grid().locator('td', { hasText: 'Audio <b>Gear</b>' }).count(), 2);
  await shot('wizard-03-review');
  // Tick both rows of the new set.
  const rows = grid().locator('tbody tr', { hasText: "StudioMonitor'XL'" });
  for (let i = 0; i < 2; i++) await rows.nth(i).locator('input.z-tick').check();
  await tab(wizard(), 'Fill in Missing Values').click();
  const weight = wizard().locator('.z-field', { hasText: /^Weight/ }).locator('input').first();
  await weight.fill('4.25');
  await wizard().getByRole('button', { name: 'Update Templates' }).click();
  await message(/^2 Template Details Updated/);
  await tab(wizard(), 'Review Progress').click();
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.z-form[data-form="TUniFWizard"] tbody tr')].filter(
      (r) => r.textContent.includes("StudioMonitor'XL'") && r.textContent.includes('4.25')).length === 2);
  await shot('wizard-04-updated');
});

test('a vehicle is added on the Metadata tab', async () => {
  await tab(wizard(), 'Metadata').click();
  const trucks = wizard().locator('.z-grid-wrap:visible').first();
  await trucks.locator('td', { hasText: 'Box Truck 1' }).first().waitFor();
  assert.equal(await trucks.locator('td', { hasText: 'Flatbed' }).count(), 0);
  await wizard().locator('button[data-nav]', { hasText: /^Insert$/ }).click();
  await wizard().locator('button[data-nav]:not([disabled])', { hasText: /^Post$/ }).waitFor();
  const name = wizard().locator('.z-field:visible', { hasText: /^Vehicle Name/ }).locator('input').first();
  await name.fill('Cargo <i>Bike</i>');
  await wizard().locator('button[data-nav]', { hasText: /^Post$/ }).click();
  await trucks.locator('td', { hasText: 'Cargo <i>Bike</i>' }).first().waitFor();
  await shot('wizard-05-vehicle');
});
