// The Category Set Wizard in a real browser: the demo employee opens it from the hub, creates a
// category set on the Templates tab, finds it on Review Progress and fills in a value of its
// templates in one bulk update, then adds a vehicle on the Metadata tab. Any console error fails
// the run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { loginToHub, startDemoBrowser } from './server.mjs';

let env;
let page;
let hub;

before(async () => {
  env = await startDemoBrowser();
  page = env.page;
});

after(async () => {
  await env?.close();
});

const wizard = () => page.locator('.z-form[data-form="TUniFWizard"]');
const shot = (name) => env.shot(name);
const dialog = () => page.locator('.z-dialog').last();
const grid = () => wizard().locator('.z-grid-wrap').first();

async function closeMessage(expected) {
  await dialog().waitFor();
  assert.match(await dialog().textContent(), expected);
  await dialog().getByRole('button').first().click();
  await page.locator('.z-dialog').waitFor({ state: 'detached' });
}

async function tab(caption) {
  await wizard().locator('.z-tab', { hasText: caption }).first().click();
}

test('the demo employee opens the wizard from the hub', async () => {
  hub = await loginToHub(page, env.server.url);
  await hub.locator('.z-menubar .z-mi', { hasText: /^Utilities/ }).first().hover();
  await hub.locator('.z-menubar .z-mi', { hasText: /^Setup Wizard$/ }).first().click();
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
  await closeMessage(/Templates Added Successfully/);
});

test('Review Progress lists the new set and a bulk update fills in its weight', async () => {
  await tab('Review Progress');
  await grid().locator('td', { hasText: "StudioMonitor'XL'" }).first().waitFor();
  assert.equal(await grid().locator('td', { hasText: 'Audio <b>Gear</b>' }).count(), 2);
  await shot('wizard-03-review');
  // Tick both rows of the new set.
  const rows = grid().locator('tbody tr', { hasText: "StudioMonitor'XL'" });
  for (let i = 0; i < 2; i++) await rows.nth(i).locator('input.z-tick').check();
  await tab('Fill in Missing Values');
  const weight = wizard().locator('.z-field', { hasText: /^Weight/ }).locator('input').first();
  await weight.fill('4.25');
  await wizard().getByRole('button', { name: 'Update Templates' }).click();
  await closeMessage(/^2 Template Details Updated/);
  await tab('Review Progress');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.z-form[data-form="TUniFWizard"] tbody tr')].filter(
      (r) => r.textContent.includes("StudioMonitor'XL'") && r.textContent.includes('4.25')).length === 2);
  await shot('wizard-04-updated');
});

test('a vehicle is added on the Metadata tab', async () => {
  await tab('Metadata');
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
