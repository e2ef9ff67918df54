// Item properties and returns in a real browser: the demo employee marks a deduction from
// Maintain Stock's row menu, issues an RMA for a sold item from the hub's "RMA / Returns",
// receives it good and finds it back in stock.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;

before(async () => {
  env = await startDemoBrowser();
  page = env.page;
});

after(async () => {
  await env?.close();
});

const shot = (name) => env.shot(name);
const form = (name) => page.locator(`.z-form[data-form="${name}"]`);
const stock = () => form('TUniFormProcessStock');
const props = () => form('TUniFormItemProperties');
const returns = () => form('TUniFReturns');
const hub = () => form('TBrindlework');
const visibleMenu = (caption) => page.locator('.z-popup:not([hidden]) .z-mi', { hasText: new RegExp(`^${caption}$`) }).first();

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

async function typeSlowly(locator, text) {
  await locator.click();
  await locator.pressSequentially(text, { delay: 40 });
}

test('a deduction is marked from Maintain Stock\'s row menu', async () => {
  await page.goto(env.server.url);
  const login = form('TUniFormLogin');
  await login.waitFor();
  const inputs = login.locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo@zorv.example');
  await inputs.nth(1).fill('Demo-1234');
  await login.getByRole('button', { name: 'Login', exact: true }).click();
  const grid = stock().locator('.z-grid-wrap').first();
  await grid.locator('tbody tr').first().waitFor();
  await grid.locator('tbody tr').nth(0).locator('td').nth(3).click({ button: 'right' });
  await page.locator('.z-popup:not([hidden])').waitFor();
  await page.locator('.z-popup:not([hidden]) .z-mi', { hasText: 'Tests and Deductions' }).first().click();
  await props().waitFor();
  const barcode = props().getByLabel('Scan Barcode');
  await barcode.fill('DM000020');
  await props().getByRole('button', { name: 'Change Barcode' }).click();
  const row = props().locator('tbody tr', { hasText: 'Missing battery' }).first();
  await row.waitFor();
  assert.match(await row.textContent(), /No/);
  await row.locator('td').first().click({ button: 'right' });
  await visibleMenu('Yes').click();
  await props().locator('tbody tr', { hasText: /Missing battery\s*Yes/ }).first().waitFor();
  await shot('returns-01-deduction');
  await props().locator('.z-close').first().click();
  await props().waitFor({ state: 'detached' });
});

test('an RMA is issued for a sold item from the hub', async () => {
  await stock().locator('.z-close').first().click();
  await stock().waitFor({ state: 'detached' });
  await hub().locator('.z-menubar .z-mi', { hasText: /^Utilities/ }).first().hover();
  await hub().locator('.z-menubar .z-mi', { hasText: /^RMA \/ Returns$/ }).first().click();
  await returns().waitFor();
  await typeSlowly(returns().getByLabel('Search Barcode'), 'DM000016');
  const row = returns().locator('tbody tr', { hasText: 'DM000016' }).first();
  await row.waitFor();
  await row.locator('td').nth(2).click();
  await returns().getByRole('button', { name: 'Return Item' }).click();
  await page.getByPlaceholder('Type a reason').fill('Fan is noisy');
  await shot('returns-02-reason');
  await page.getByRole('button', { name: 'Approve RMA' }).click();
  const shown = await messageOk(/^RMA reference RMA\d{7} Successfully created for Barcode DM000016$/);
  const rma = shown.match(/RMA\d{7}/)[0];
  await returns().locator('tbody tr', { hasText: 'DM000016' }).first().locator('td').nth(2).click();
  await returns().locator('.z-tab', { hasText: 'RMA Details' }).first().click();
  await page.waitForFunction((no) => [...document.querySelectorAll('.z-form[data-form="TUniFReturns"] input')]
    .some((i) => i.value === no), rma);
  await returns().getByRole('button', { name: 'Received Good' }).click();
  await messageOk('Item Taken Back Into Stock');
  await shot('returns-03-received');
  await returns().locator('.z-close').first().click();
  await returns().waitFor({ state: 'detached' });
});

test('the returned item is back in stock', async () => {
  await hub().locator('.z-menubar').getByText('Process Stock', { exact: true }).first().click();
  await stock().waitFor();
  const grid = stock().locator('.z-grid-wrap').first();
  await grid.locator('tbody tr').first().waitFor();
  await stock().locator('input[placeholder="Search Barcode"]').fill('DM000016');
  await stock().getByRole('button', { name: 'Refresh Grid' }).first().click();
  await grid.locator('tbody tr', { hasText: 'DM000016' }).first().waitFor();
  assert.equal(await grid.locator('tbody tr').count(), 1);
  assert.match(await grid.locator('tbody tr').first().textContent(), /In Stock/);
  await shot('returns-04-in-stock');
});
