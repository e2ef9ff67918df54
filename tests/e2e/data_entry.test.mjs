// Typing into data-bound controls in a real browser: a customer's notes typed and left without
// moving to another customer are saved when the form closes and are there when it opens again;
// text boxes stop at their field's size.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;
const pageErrors = [];

before(async () => {
  env = await startDemoBrowser();
  page = env.page;
  page.on('pageerror', (e) => pageErrors.push(String(e)));
});

after(async () => {
  await env?.close();
});

const customers = () => page.locator('.z-form[data-form="TUniFormCustomer"]');
const hub = () => page.locator('.z-form[data-form="TBrindlework"]');
const notes = () => customers().locator('.z-memo textarea').first();
const note = 'Dock 3 only, call "Kim" <before> noon & bring the seal tags.';

async function tab(caption) {
  await customers().locator('.z-tab', { hasText: caption }).first().click();
}

async function openCustomer() {
  await hub().locator('.z-menubar .z-mi', { hasText: /^Customer$/ }).first().click();
  await customers().waitFor();
}

async function openNotes() {
  await tab('Customer Detail');
  await tab('Notes');
  await notes().waitFor();
}

async function logIn() {
  await page.goto(env.server.url);
  const login = page.locator('.z-form[data-form="TUniFormLogin"]');
  await login.waitFor();
  const inputs = login.locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo@zorv.example');
  await inputs.nth(1).fill('Demo-1234');
  await login.getByRole('button', { name: 'Login', exact: true }).click();
  const stock = page.locator('.z-form[data-form="TUniFormProcessStock"]');
  await stock.waitFor();
  await stock.locator('.z-close').first().click();
  await stock.waitFor({ state: 'detached' });
}

test('the demo employee logs in and opens a customer\'s notes', async () => {
  await logIn();
  await openCustomer();
  await openNotes();
});

test('notes typed and left are saved when the form closes and shown when it opens again', async () => {
  await notes().fill('');
  await notes().pressSequentially(note, { delay: 5 });
  await env.shot('data-entry-01-typed');
  await customers().locator('.z-close').first().click();
  await customers().waitFor({ state: 'detached' });
  assert.equal(await page.locator('.z-dialog').count(), 0);
  await openCustomer();
  await openNotes();
  assert.equal(await notes().inputValue(), note);
  await env.shot('data-entry-02-reopened');
});

test('a text box stops at its field\'s size', async () => {
  await tab('Customer Detail');
  const family = customers().getByLabel('Family Name');
  await family.waitFor();
  const max = Number(await family.getAttribute('maxlength'));
  assert.ok(max > 0, 'the box carries its field size');
  const before = await family.inputValue();
  await family.fill('');
  await family.pressSequentially('x'.repeat(max + 15));
  assert.equal((await family.inputValue()).length, max);
  await family.fill(before);
});

test('notes left in a page the user closes are saved', async () => {
  const later = 'Closed the tab right after typing this.';
  await openNotes();
  await notes().fill(later);
  // Something else of the page is used, so the server holds the typed text in its edit buffer.
  await tab('Routes');
  await page.waitForFunction(() => !document.body.classList.contains('z-busy'));
  await page.close({ runBeforeUnload: true });
  page = await env.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await logIn();
  await openCustomer();
  await openNotes();
  assert.equal(await notes().inputValue(), later);
  assert.deepEqual(pageErrors, []);
});
