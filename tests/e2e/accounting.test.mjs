// The accounting module in a real browser: the demo employee logs in, opens Accounts from the
// hub, sees the chart of accounts, records a sale that appears in the sales grid, opens the
// chart of accounts form with "Show Detail", adds a category in its floating panel and edits an
// account. Any console error fails the run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  choose, contextMenu, field, fill, form, logInToHub, menu, message, page, shot, tab, useBrowser,
} from './ui.mjs';

useBrowser();

const accounting = () => form('TAccountingMainForm');
const chart = () => form('TUniFCofA');
// The page of a form shown now: its fields are the ones a label names.
const shown = (f) => f.locator('.z-page:not([hidden])');

test('the demo employee opens Accounts from the hub and sees the chart', async () => {
  await menu(await logInToHub(), 'Accounts');
  await accounting().waitFor();
  assert.equal(await accounting().locator('.z-caption').first().textContent(), 'Tallybook - Accounting System');
  await accounting().locator('td', { hasText: 'Accounts Receivable' }).first().waitFor();
  await shot('accounting-01-chart');
});

test('a sale is saved and appears in the sales grid', async () => {
  await tab(accounting(), 'Sales').click();
  const grid = accounting().locator('.z-grid').nth(1);
  await grid.locator('td', { hasText: 'Five refurbished laptops' }).first().waitFor();
  const before = await grid.locator('tbody tr').count();
  await choose(shown(accounting()), 'Account', 'Sales - Scrap Metal');
  await choose(shown(accounting()), 'Vendor', 'Acme Health Systems');
  await choose(shown(accounting()), 'Location', await field(shown(accounting()), 'Location').locator('option').nth(1).textContent());
  await choose(shown(accounting()), 'Payment Terms', 'Net 30');
  await choose(shown(accounting()), 'Apply Tax', 'Y');
  await fill(shown(accounting()), 'Amount', '0.10');
  await fill(shown(accounting()), 'Tax Amount', 'abc');
  await fill(shown(accounting()), 'Remarks', 'Browser sale <b>bold</b>');
  await accounting().getByRole('button', { name: 'Save', exact: true }).first().click();
  await message(/The tax amount is not a number\./);
  await fill(shown(accounting()), 'Tax Amount', '0.01');
  await accounting().getByRole('button', { name: 'Save', exact: true }).first().click();
  await message(/^Sale added successfully/);
  await grid.locator('td', { hasText: 'Browser sale <b>bold</b>' }).first().waitFor();
  assert.equal(await grid.locator('tbody tr').count(), before + 1);
  await shot('accounting-02-sale');
});

test('Show Detail opens the chart of accounts; a category is added in its floating panel', async () => {
  await tab(accounting(), 'Chart of Accounts').click();
  await contextMenu(accounting().locator('.z-grid td', { hasText: 'Cash on Hand' }).first(), 'Show Detail');
  await chart().waitFor();
  await chart().locator('td', { hasText: 'Cash on Hand' }).first().waitFor();
  await contextMenu(chart().locator('td', { hasText: 'Bank Account' }).first(), 'Add Category');
  const panel = chart().locator('.z-fpanel', { hasText: 'Add Category' });
  await panel.waitFor();
  // The panel masks its form: a click on the grid behind it lands on the mask.
  await chart().locator('.z-floathost:not([hidden]) .z-fmask').waitFor();
  await panel.getByRole('button', { name: 'Submit' }).click();
  await message(/You must Select an Account Type/);
  await panel.locator('select').selectOption({ label: 'Expense' });
  await panel.getByPlaceholder('Enter New Category').fill('Vehicle Costs');
  await panel.getByPlaceholder('Enter New Category').blur();
  // Dragged by its title, it stays where it was put.
  const box = await panel.boundingBox();
  await page.mouse.move(box.x + 20, box.y + 8);
  await page.mouse.down();
  await page.mouse.move(box.x + 80, box.y + 60, { steps: 5 });
  await page.mouse.up();
  await shot('accounting-03-category-panel');
  await panel.getByRole('button', { name: 'Submit' }).click();
  await message(/Category Changes Successful/);
  await chart().locator('.z-fpanel', { hasText: 'Add Category' }).waitFor({ state: 'hidden' });
});

test('an account is edited on the detail page and keeps its id', async () => {
  await chart().locator('td', { hasText: 'Freight Out' }).first().click();
  await tab(chart(), 'C of A Detail').click();
  const balance = field(shown(chart()), 'Opening Balance $').locator('input');
  await balance.fill('12.345');
  await balance.blur();
  await chart().getByRole('button', { name: 'Submit' }).last().click();
  await message(/at most two decimals/);
  await balance.fill('1234.56');
  await balance.blur();
  await fill(shown(chart()), 'Short Description', 'Freight Out and Couriers');
  await shot('accounting-04-detail-page');
  await chart().getByRole('button', { name: 'Submit' }).last().click();
  await tab(chart(), 'C of A Grid').click();
  await chart().locator('td', { hasText: 'Freight Out and Couriers' }).first().waitFor();
  assert.equal(await chart().locator('td', { hasText: /^Freight Out$/ }).count(), 0);
  await shot('accounting-05-account-edited');
});
