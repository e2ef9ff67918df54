// Booking stock in a real browser: the demo employee arrives on Add Stock through the companion
// application's hand-over log-in, books two items from a template found by search, and finds them
// in Maintain Stock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  env, form, handOverGuid, hub, menu, message, page, shot, stock, typeSlowly, useBrowser, waitForValue,
} from './ui.mjs';

// The companion application's label page is not part of this server.
useBrowser({ companion: true });

const addStock = () => form('TUniFormAddStock');

test('the hand-over log-in opens Add Stock on the employee and location', async () => {
  await page.goto(`${env.server.url}?guid=${handOverGuid}&form=UniFormAddStock`);
  await addStock().waitFor();
  assert.equal(await addStock().locator('.z-caption').first().textContent(), 'Add Stock');
  assert.equal(await addStock().getByLabel('Stock Added By').locator('option:checked').textContent(), 'Dana Demo');
  assert.equal(await addStock().getByLabel('Current Location').locator('option:checked').textContent(), 'Main Warehouse');
  await shot('add-stock-01-opened');
});

test('a template found by search fills its defaults', async () => {
  await typeSlowly(addStock().getByLabel('Template Search'), 'Lati', { focus: true });
  const result = addStock().locator('.z-grid td', { hasText: 'Latitude 5420 Laptop' });
  await result.waitFor();
  await shot('add-stock-02-search');
  await result.dblclick();
  await waitForValue(null, 'Latitude 5420 Laptop');
  assert.equal(await addStock().getByLabel('Weight', { exact: true }).inputValue(), '3.5');
  assert.equal(await addStock().getByLabel('UOM', { exact: true }).locator('option:checked').textContent(), 'LBS');
  assert.equal(await addStock().getByLabel('Resale or Scrap').locator('option:checked').textContent(), 'Sell');
  await shot('add-stock-03-template');
});

test('a number that is no number is refused and the typed values stay', async () => {
  await addStock().getByLabel('Weight', { exact: true }).fill('3,5kg');
  await addStock().getByRole('button', { name: 'Submit and Retain' }).click();
  await message('Weight must be a number: "3,5kg"');
  assert.equal(await addStock().getByLabel('Weight', { exact: true }).inputValue(), '3,5kg');
});

test('submitting books the items and opens the label page', async () => {
  await addStock().getByLabel('Weight', { exact: true }).fill('4.75');
  await addStock().getByLabel('Item Count').fill('2');
  await addStock().getByLabel('BOL #').fill('E2E-BOL-1');
  const popup = env.context.waitForEvent('page');
  await addStock().getByRole('button', { name: 'Submit and Retain' }).click();
  await message('2 Item(s) Added to Stock');
  const labels = await popup;
  await labels.waitForLoadState();
  assert.match(labels.url(), /redirbarcodeprintwin\.asp\?guid=[0-9A-F-]{36}%7C1$/);
  await labels.close();
  assert.equal(await addStock().getByLabel('Weight', { exact: true }).inputValue(), '');
  await shot('add-stock-04-booked');
});

test('choosing another customer drops the job chosen for the first', async () => {
  const customer = addStock().getByLabel('Customer', { exact: true });
  const jobs = addStock().locator('select:visible').filter({ has: page.locator('option', { hasText: /^100\d$/ }) });
  async function chooseCustomer(typed, name) {
    await customer.fill('');
    await typeSlowly(customer, typed, { focus: true });
    const row = addStock().locator('.z-grid td', { hasText: name });
    await row.waitFor();
    await row.dblclick();
    await waitForValue(null, name);
  }
  await chooseCustomer('Acme', 'Acme Health Systems');
  await jobs.first().waitFor();
  await jobs.first().selectOption('1002');
  await page.waitForTimeout(400);
  await shot('add-stock-05-acme-job');
  await chooseCustomer('Brig', 'Brightline Bank');
  await page.waitForFunction(() => ![...document.querySelectorAll('select')].some((s) => s.value === '1002'));
  const offered = await jobs.first().locator('option:not([value=""])').allTextContents();
  assert.deepEqual(offered.sort(), ['1005', '1006']);
  assert.equal(await jobs.first().inputValue(), '');
  await shot('add-stock-06-other-customer');
});

test('the new items are listed in Maintain Stock', async () => {
  // No job in the job box: closing has no job to clock out of, and says so.
  await addStock().locator('.z-close').click();
  await message('No valid job selected');
  await addStock().waitFor({ state: 'detached' });
  await menu(hub(), 'Process Stock');
  await stock().waitFor();
  const rows = stock().locator('.z-grid tbody tr', { hasText: 'Latitude 5420 Laptop' }).filter({ hasText: /ZV\d{8}/ });
  await rows.first().waitFor();
  assert.equal(await rows.count(), 2);
  await shot('add-stock-07-maintain-stock');
});
