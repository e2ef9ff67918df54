// The accounting module in a real browser: the demo employee logs in, opens Accounts from the
// hub, sees the chart of accounts, records a sale that appears in the sales grid, opens the
// chart of accounts form with "Show Detail", adds a category in its floating panel and edits an
// account. Any console error fails the run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { loginToHub, startDemoBrowser } from './server.mjs';

let env;
let page;
const consoleErrors = [];

before(async () => {
  env = await startDemoBrowser();
  page = env.page;
  // The browser's own favicon request is no error of the page.
  page.on('console', (m) => {
    if (m.type() === 'error' && !(m.location().url || '').endsWith('/favicon.ico')) consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
});

after(async () => {
  await env?.close();
});

const shot = (name) => env.shot(name);
const accounting = () => page.locator('.z-form[data-form="TAccountingMainForm"]');
const chart = () => page.locator('.z-form[data-form="TUniFCofA"]');
const dialog = () => page.locator('.z-dialog').last();

async function tab(form, caption) {
  await form.locator('.z-tab', { hasText: caption }).first().click();
}

async function closeMessage(expected) {
  await dialog().waitFor();
  assert.match(await dialog().textContent(), expected);
  await dialog().getByRole('button').first().click();
  await page.locator('.z-dialog').waitFor({ state: 'detached' });
}

// The field of a label on the page shown now.
const field = (form, label) => form.locator('.z-page:not([hidden])')
  .locator('.z-field', { has: page.locator('label', { hasText: new RegExp(`^${label}$`) }) }).first();

async function choose(form, label, item) {
  await field(form, label).locator('select').selectOption({ label: item });
}

async function fill(form, label, text) {
  const input = field(form, label).locator('input, textarea').first();
  await input.fill(text);
  await input.blur();
}

test('the demo employee opens Accounts from the hub and sees the chart', async () => {
  const hub = await loginToHub(page, env.server.url);
  // From here on the page is the accounting module's: errors before it belong to the log-in and hub.
  consoleErrors.length = 0;
  await hub.locator('.z-menubar .z-mi', { hasText: /^Accounts$/ }).first().click();
  await accounting().waitFor();
  assert.equal(await accounting().locator('.z-caption').first().textContent(), 'Tallybook - Accounting System');
  await accounting().locator('td', { hasText: 'Accounts Receivable' }).first().waitFor();
  await shot('accounting-01-chart');
});

test('a sale is saved and appears in the sales grid', async () => {
  await tab(accounting(), 'Sales');
  const grid = accounting().locator('.z-grid').nth(1);
  await grid.locator('td', { hasText: 'Five refurbished laptops' }).first().waitFor();
  const before = await grid.locator('tbody tr').count();
  await choose(accounting(), 'Account', 'Sales - Scrap Metal');
  await choose(accounting(), 'Vendor', 'Acme Health Systems');
  await choose(accounting(), 'Location', await field(accounting(), 'Location').locator('option').nth(1).textContent());
  await choose(accounting(), 'Payment Terms', 'Net 30');
  await choose(accounting(), 'Apply Tax', 'Y');
  await fill(accounting(), 'Amount', '0.10');
  await fill(accounting(), 'Tax Amount', 'abc');
  await fill(accounting(), 'Remarks', 'Browser sale <b>bold</b>');
  await accounting().getByRole('button', { name: 'Save', exact: true }).first().click();
  await closeMessage(/The tax amount is not a number\./);
  await fill(accounting(), 'Tax Amount', '0.01');
  await accounting().getByRole('button', { name: 'Save', exact: true }).first().click();
  await closeMessage(/^Sale added successfully/);
  await grid.locator('td', { hasText: 'Browser sale <b>bold</b>' }).first().waitFor();
  assert.equal(await grid.locator('tbody tr').count(), before + 1);
  await shot('accounting-02-sale');
});

test('Show Detail opens the chart of accounts; a category is added in its floating panel', async () => {
  await tab(accounting(), 'Chart of Accounts');
  await accounting().locator('.z-grid td', { hasText: 'Cash on Hand' }).first().click({ button: 'right' });
  await page.locator('.z-popup .z-mi, .z-popup [role=menuitem], .z-popup li', { hasText: 'Show Detail' }).first().click();
  await chart().waitFor();
  await chart().locator('td', { hasText: 'Cash on Hand' }).first().waitFor();
  await chart().locator('td', { hasText: 'Bank Account' }).first().click({ button: 'right' });
  await page.locator('.z-popup .z-mi, .z-popup [role=menuitem], .z-popup li', { hasText: /^Add Category$/ }).first().click();
  const panel = chart().locator('.z-fpanel', { hasText: 'Add Category' });
  await panel.waitFor();
  // The panel masks its form: a click on the grid behind it lands on the mask.
  await chart().locator('.z-floathost:not([hidden]) .z-fmask').waitFor();
  await panel.getByRole('button', { name: 'Submit' }).click();
  await closeMessage(/You must Select an Account Type/);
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
  await closeMessage(/Category Changes Successful/);
  await chart().locator('.z-fpanel', { hasText: 'Add Category' }).waitFor({ state: 'hidden' });
});

test('an account is edited on the detail page and keeps its id', async () => {
  await chart().locator('td', { hasText: 'Freight Out' }).first().click();
  await tab(chart(), 'C of A Detail');
  const balance = field(chart(), 'Opening Balance \\$').locator('input');
  await balance.fill('12.345');
  await balance.blur();
  await chart().getByRole('button', { name: 'Submit' }).last().click();
  await closeMessage(/at most two decimals/);
  await balance.fill('1234.56');
  await balance.blur();
  await fill(chart(), 'Short Description', 'Freight Out and Couriers');
  await shot('accounting-04-detail-page');
  await chart().getByRole('button', { name: 'Submit' }).last().click();
  await tab(chart(), 'C of A Grid');
  await chart().locator('td', { hasText: 'Freight Out and Couriers' }).first().waitFor();
  assert.equal(await chart().locator('td', { hasText: /^Freight Out$/ }).count(), 0);
  await shot('accounting-05-account-edited');
  assert.deepEqual(consoleErrors, []);
});
