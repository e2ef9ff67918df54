// Templates in a real browser: the demo employee adds a favourite in My Favourites, books two
// rows of the Template Vault against a job, and saves an edit in the Template Viewer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { loginToHub, startDemoBrowser } from './server.mjs';

let env;
let page;
const consoleErrors = [];

before(async () => {
  env = await startDemoBrowser({
    // The label page belongs to the companion application: answer it here.
    setup: (context) => context.route(/^https:\/\/[^/]*zorv\.example\//,
      (route) => route.fulfill({ contentType: 'text/html', body: 'labels' })),
  });
  page = env.page;
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
});

after(async () => {
  await env?.close();
  assert.deepEqual(consoleErrors, []);
});

const shot = (name) => env.shot(name);
const form = (name) => page.locator(`.z-form[data-form="${name}"]`);
const hub = () => form('TBrindlework');
const field = (f, label) => f.locator('.z-field', { has: page.locator('label', { hasText: new RegExp(`^${label}$`) }) }).first();

// No event of the page is waiting for its answer.
const idle = () => page.waitForFunction(() => !document.body.classList.contains('z-busy'));

// Each choice is answered before the next: a choice narrows and empties the combos after it.
async function choose(f, label, item) {
  await field(f, label).locator('select').selectOption({ label: item });
  await idle();
}

async function messageOk(text) {
  const dlg = page.locator('.z-dialog');
  await dlg.waitFor();
  assert.equal(await dlg.locator('.z-dialog-text').textContent(), text);
  await dlg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor({ state: 'detached' });
}

test('the demo employee adds a favourite to the vault', async () => {
  await loginToHub(page, env.server.url);
  await hub().locator('.z-menubar .z-mi', { hasText: /^Manage Favourites$/ }).first().click();
  const fav = form('TUniFavourites');
  await fav.waitFor();
  await fav.locator('td', { hasText: 'ThinkPad T14 Laptop' }).first().waitFor();
  await choose(fav, 'Category', 'Phones');
  await choose(fav, 'Sub Category', 'Smartphones');
  await choose(fav, 'Template', 'Galaxy S21 Phone');
  await fav.getByRole('button', { name: 'Add to Vault' }).click();
  await fav.locator('td', { hasText: 'Galaxy S21 Phone' }).first().waitFor();
  await shot('templates-01-favourites');
  await fav.locator('.z-close').first().click();
  await fav.waitFor({ state: 'detached' });
});

test('two vault rows are booked against a job', async () => {
  await hub().locator('.z-menubar .z-mi', { hasText: /^Process Stock$/ }).first().click();
  const stock = form('TUniFormProcessStock');
  const grid = stock.locator('.z-grid-wrap').first();
  await grid.locator('tbody tr').first().waitFor();
  const titles = await grid.locator('thead th').allTextContents();
  const jobCol = titles.findIndex((t) => t.trim() === 'Job #');
  assert.ok(jobCol >= 0);
  const job = (await grid.locator('tbody tr').first().locator('td').nth(jobCol).textContent()).trim();
  assert.match(job, /^\d+$/);

  await stock.locator('.z-menubar .z-mi', { hasText: /^Show Vault$/ }).first().click();
  await messageOk('Please Ensure you Have the Correct Job #');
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
  await messageOk('Selected items submitted successfully!');
  await (await popup).close();
  await vault.waitFor({ state: 'detached' });
});

test('an edit saved in the Template Viewer shows again', async () => {
  const stock = form('TUniFormProcessStock');
  const grid = stock.locator('.z-grid-wrap').first();
  await grid.locator('tbody tr').first().locator('td').nth(3).click({ button: 'right' });
  await page.locator('.z-popup:not([hidden]) .z-mi', { hasText: /^Edit Template$/ }).first().click();
  const viewer = form('TUniFTemplate');
  await viewer.waitFor();
  const name = field(viewer, 'Template Name').locator('input');
  const original = await name.inputValue();
  assert.notEqual(original, '');
  await name.fill(`${original} "Gen 2" <i>`);
  await field(viewer, 'Tech Cut').locator('input').fill('');
  await shot('templates-03-viewer');
  await viewer.getByRole('button', { name: 'Save Changes' }).click();
  await messageOk('Edits Successfully Applied');
  assert.equal(await field(viewer, 'Tech Cut').locator('input').inputValue(), '0');
  await viewer.locator('.z-close').first().click();
  await viewer.waitFor({ state: 'detached' });

  await grid.locator('tbody tr').first().locator('td').nth(3).click({ button: 'right' });
  await page.locator('.z-popup:not([hidden]) .z-mi', { hasText: /^Edit Template$/ }).first().click();
  await viewer.waitFor();
  assert.equal(await field(viewer, 'Template Name').locator('input').inputValue(), `${original} "Gen 2" <i>`);
});
