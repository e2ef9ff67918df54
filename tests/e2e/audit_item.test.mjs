// Auditing by weight in a real browser: the demo employee opens a weighed batch from Maintain
// Stock's row menu, books one child piece, finishes the audit, and opens the audit-scrap pool.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;

before(async () => {
  env = await startDemoBrowser({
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
const audit = () => page.locator('.z-form[data-form="TUniFAuditItem"]');
const waste = () => page.locator('.z-form[data-form="TUniFWasteItems"]');
const grid = () => stock().locator('.z-grid-wrap').first();
const rowCells = (n) => grid().locator('tbody tr').nth(n).locator('td');

async function messageOk(text) {
  const dlg = page.locator('.z-dialog');
  await dlg.waitFor();
  const shown = await dlg.locator('.z-dialog-text').textContent();
  if (text instanceof RegExp) assert.match(shown, text);
  else assert.equal(shown, text);
  await dlg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor({ state: 'detached' });
}

async function listBarcode(barcode) {
  await stock().locator('input[placeholder="Search Barcode"]').fill(barcode);
  await stock().getByRole('button', { name: 'Refresh Grid' }).first().click();
  await page.waitForFunction(
    (b) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-wrap tbody tr td:nth-child(3)')
      ?.textContent.trim() === b,
    barcode);
}

async function rowMenu(caption, sub) {
  await rowCells(0).nth(3).click({ button: 'right' });
  const menu = page.locator('.z-popup:not([hidden])');
  await menu.waitFor();
  await menu.locator('.z-mi', { hasText: new RegExp(`^${caption}`) }).first().hover();
  await menu.locator('.z-mi', { hasText: new RegExp(`^${sub}$`) }).first().click();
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
  // The pool was weighed in two months ago: list from further back.
  await stock().locator('input[type=date]').first().fill('2000-01-01');
});

test('a weighed batch is audited: one laptop booked, then the audit finished', async () => {
  await listBarcode('DMG00002');
  await shot('audit-00-listed');
  await rowMenu('Audit Item', 'Use Audit Item');
  await audit().waitFor();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFAuditItem"]')
    ?.textContent.includes('Starting Weight = 420.5'));
  assert.equal(await audit().getByLabel('Currently Auditing Item Barcode').inputValue(), 'DMG00002');
  const search = audit().getByLabel('Search', { exact: true });
  await search.click();
  await search.pressSequentially('Latitude', { delay: 60 });
  const template = audit().getByLabel('Template', { exact: true });
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFAuditItem"] select option')]
    .some((o) => o.textContent === 'Latitude 5420 Laptop'));
  await template.selectOption({ label: 'Latitude 5420 Laptop' });
  await page.waitForFunction(() => {
    const f = document.querySelector('.z-form[data-form="TUniFAuditItem"]');
    return [...f.querySelectorAll('input')].some((i) => i.value === '3.5');
  });
  // One piece: the single add is offered once the count is confirmed.
  const pieces = audit().getByLabel('Piece Count');
  await pieces.fill('1');
  await pieces.blur();
  const single = audit().getByRole('button', { name: 'Add as Single Immediately' });
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFAuditItem"] button')]
    .some((b) => b.textContent === 'Add as Single Immediately' && !b.disabled));
  await shot('audit-01-batch');
  await single.click();
  await messageOk('Item(s) Added to Stock');
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFAuditItem"]')
    ?.textContent.includes('Audited Weight = 3.5'));
  assert.match(await audit().textContent(), /Remaining = 417/);
  await shot('audit-02-added');
  await audit().getByRole('button', { name: 'Finish Audit' }).click();
  await messageOk('1 Items Added to Stock');
  await audit().waitFor({ state: 'detached' });
});

test('the audit-scrap pool opens with what went in and came out', async () => {
  // The pool is a compounded item.
  await stock().getByLabel('Compound', { exact: true }).check();
  await listBarcode('DM-AUDIT');
  await rowMenu('Audit Item', 'Show Waste Item');
  await waste().waitFor();
  assert.equal(await waste().getByLabel('Barcode', { exact: true }).inputValue(), 'DM-AUDIT');
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFWasteItems"] tbody tr'));
  // The audit just finished put its residual in: 420.5 - 3.5 - 45.
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFWasteItems"]')
    ?.textContent.includes('372'));
  await shot('audit-03-pool');
  await waste().getByText('Weight Out', { exact: true }).click();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFWasteItems"]')
    ?.textContent.includes('Total Weight Out'));
  await waste().getByRole('button', { name: 'Audit Item' }).click();
  await audit().waitFor();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TUniFAuditItem"]')
    ?.textContent.includes('Starting Weight = '));
  assert.equal(await audit().getByRole('button', { name: 'Finish Audit' }).isDisabled(), true);
  await shot('audit-04-pool-audit');
});
