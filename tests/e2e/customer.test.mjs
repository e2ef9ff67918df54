// Customer Maintenance in a real browser: the demo employee logs in, opens Customer from the hub,
// finds a demo customer by company name and last name, sorts the grid, and pages through the
// customer's tabs, each showing that customer's lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { form, logInToHub, menu, page, shot, tab, typeSlowly, useBrowser, waitForValue } from './ui.mjs';

useBrowser();

const customers = () => form('TUniFormCustomer');
const grid = () => customers().locator('.z-grid').first();
// The customer number the read-only box on the top panel (the form's first) shows: the current customer.
const currentNumber = () => customers().locator('input[readonly]').first();
const waitForCustomer = (number) => waitForValue('TUniFormCustomer', number, 'input[readonly]');

test('the demo employee logs in and opens Customer from the hub', async () => {
  // The log-in lands on Maintain Stock; closing it leaves the hub with its main menu.
  await menu(await logInToHub(), 'Customer');
  await customers().waitFor();
  assert.equal(await customers().locator('.z-caption').first().textContent(), 'Customer Maintenance');
  await grid().locator('td', { hasText: 'Acme Health Systems' }).first().waitFor();
  assert.equal(await grid().locator('td', { hasText: 'Other Tenant Customer' }).count(), 0);
  await shot('customer-01-opened');
});

test('a company-name search moves to the customer', async () => {
  await typeSlowly(customers().getByPlaceholder('Search Company Name'), 'Gran');
  await waitForCustomer('7');
  assert.equal(await currentNumber().inputValue(), '7');
  await shot('customer-02-search-company');
});

test('a last-name search with hostile text changes nothing, a real one moves', async () => {
  const last = customers().getByPlaceholder('Search Last Name');
  await typeSlowly(last, "' OR '1'='1");
  assert.equal(await currentNumber().inputValue(), '7');
  assert.equal(await page.locator('.z-dialog').count(), 0);
  await last.fill('');
  await typeSlowly(last, 'Hal');
  await waitForCustomer('2');
});

test('a title click sorts the grid by that column', async () => {
  await grid().locator('th', { hasText: 'Last Name' }).first().click();
  await page.waitForFunction(() => {
    const g = document.querySelector('.z-form[data-form="TUniFormCustomer"] .z-grid');
    const heads = [...g.querySelectorAll('th')].map((th) => th.textContent.trim());
    const col = heads.indexOf('Last Name');
    const row = g.querySelector('tbody tr');
    return row && row.children[col] && row.children[col].textContent.trim() === 'Bauer';
  });
  assert.equal(await currentNumber().inputValue(), '2');
  await shot('customer-03-sorted');
});

test('paging through the tabs shows the current customer', async () => {
  await tab(customers(), 'Customer Detail').click();
  await customers().getByLabel('Family Name').waitFor();
  assert.equal(await customers().getByLabel('Family Name').inputValue(), 'Hale');
  assert.equal(await customers().getByLabel('Company Name', { exact: true }).inputValue(), 'Brightline Bank');
  await shot('customer-04-detail');
  for (const caption of ['Routes', 'Recycle List', 'Equipment', 'Interractions', 'Notes']) {
    await tab(customers(), caption).click();
    await page.waitForTimeout(200);
    await shot('customer-05-' + caption.toLowerCase().replace(/ /g, '-'));
  }
  await tab(customers(), 'Data Bearing Devices').click();
  await page.waitForTimeout(200);
  await shot('customer-06-devices');
  await tab(customers(), 'Invoices').click();
  await page.waitForTimeout(200);
  await shot('customer-07-invoices');
  await tab(customers(), 'Events/Jobs').click();
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.z-form[data-form="TUniFormCustomer"] input')].some((i) => i.placeholder === 'Search Job #' && !i.disabled && i.value === '0'));
  await shot('customer-08-events');
  assert.equal(await page.locator('.z-dialog').count(), 0);
});
