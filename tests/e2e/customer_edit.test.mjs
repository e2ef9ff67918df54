// Customer Maintenance's lists and editors in a real browser: the demo employee adds an action,
// adds a device and takes it into stock, copies an event and edits it, uploads a file into the
// job's folder, edits a customer and adds one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { loginToHub, startDemoBrowser } from './server.mjs';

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
const customers = () => page.locator('.z-form[data-form="TUniFormCustomer"]');
const editor = () => page.locator('.z-form[data-form="TUniFAddCust"]');
const eventEditor = () => page.locator('.z-form[data-form="TUniEventAdd"]');
const dialog = () => page.locator('.z-dialog').last();
const popupItem = (text) => page.locator('.z-popup:not([hidden]) .z-mi', { hasText: text }).first();

async function tab(caption) {
  await customers().locator('.z-tab', { hasText: caption }).first().click();
}

// The field of a label on a form (in its shown page when it has pages).
const field = (form, label) =>
  form.locator('.z-field', { has: page.locator('label', { hasText: new RegExp(`^${label.replace(/[?#]/g, '\\$&')}$`) }) })
    .locator('input, select, textarea').first();

async function closeMessage(expected) {
  await dialog().waitFor();
  assert.match(await dialog().locator('.z-dialog-text').textContent(), expected);
  await dialog().getByRole('button').first().click();
  await page.locator('.z-dialog').waitFor({ state: 'detached' });
}

test('the demo employee opens Customer and moves to Granite Insurance', async () => {
  const hub = await loginToHub(page, env.server.url);
  await hub.locator('.z-menubar .z-mi', { hasText: /^Customer$/ }).first().click();
  await customers().waitFor();
  const search = customers().getByPlaceholder('Search Company Name');
  await search.click();
  await search.pressSequentially('Gran', { delay: 60 });
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.z-form[data-form="TUniFormCustomer"] input[readonly]')].some((i) => i.value === '7'));
});

test('an action is added to the customer', async () => {
  await tab('Customer Detail');
  await customers().getByRole('button', { name: 'Add an Action' }).click();
  const actions = field(customers(), 'Action');
  await actions.waitFor();
  await actions.selectOption({ label: 'Site Visit' });
  await customers().getByRole('button', { name: 'Add', exact: true }).click();
  await closeMessage(/^Action Site Visit Added$/);
  await shot('customer-edit-01-action');
});

test('a device is added and taken into stock', async () => {
  await tab('Data Bearing Devices');
  await field(customers(), 'Serial #').fill('E2E-SER-<1>');
  await customers().getByRole('button', { name: 'Add Device' }).click();
  const row = customers().locator('.z-grid tbody tr', { hasText: 'E2E-SER-<1>' }).first();
  await row.waitFor();
  await row.getByRole('button', { name: 'Add to Stock' }).click();
  await closeMessage(/^Added successfully with new item barcode ZV\d+$/);
  await customers().locator('.z-grid tbody tr', { hasText: 'E2E-SER-<1>' }).first()
    .getByRole('button', { name: 'Add to Stock' }).waitFor({ state: 'detached' });
  await shot('customer-edit-02-device');
});

test('an event is copied, its resources edited and saved with Done and Refresh', async () => {
  await tab('Events/Jobs');
  const events = customers().locator('.z-grid').filter({ has: page.locator('th', { hasText: 'View Pickup Form' }) });
  const first = events.locator('tbody tr').first();
  await first.waitFor();
  const rowsBefore = await events.locator('tbody tr').count();
  await first.locator('td').nth(1).click({ button: 'right' });
  await popupItem('Copy/Add Event').click();
  await eventEditor().waitFor();
  await field(eventEditor(), 'Resources').fill('Two trucks and a lift');
  await shot('customer-edit-03-event-editor');
  await eventEditor().getByRole('button', { name: 'Done and Refresh' }).click();
  await eventEditor().waitFor({ state: 'detached' });
  await events.locator('td', { hasText: 'Two trucks and a lift' }).first().waitFor();
  assert.equal(await events.locator('tbody tr').count(), rowsBefore + 1);
});

test('a text file is uploaded into the job folder', async () => {
  const events = customers().locator('.z-grid').filter({ has: page.locator('th', { hasText: 'View Pickup Form' }) });
  await events.locator('tbody tr').first().locator('td').nth(2).click();
  await tab('Uploaded Files');
  // The page names the job's folder once it is ready for files; no server folder is shown.
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFormCustomer"] input[readonly]')]
    .some((i) => /^Events\/\d+\/$/.test(i.value)));
  await customers().locator('input[type=file]').first().setInputFiles({
    name: 'pickup-notes.txt', mimeType: 'text/plain', buffer: Buffer.from('Dock B, ring twice'),
  });
  await customers().locator('option', { hasText: 'pickup-notes.txt' }).first().waitFor({ state: 'attached' });
  await shot('customer-edit-04-upload');
  await tab('Event List');
});

test('the customer is edited and a new one added', async () => {
  await tab('Customer Grid Display');
  await customers().locator('.z-grid td', { hasText: 'Granite Insurance' }).first().click({ button: 'right' });
  await popupItem('Edit Customer').click();
  await editor().waitFor();
  assert.equal(await field(editor(), 'Family Name').inputValue(), 'Bauer');
  await field(editor(), 'First Name').fill('Gustav');
  await shot('customer-edit-05-editor');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await closeMessage(/^Edits Applied, closing window\.$/);
  await editor().waitFor({ state: 'detached' });
  await customers().locator('.z-grid td', { hasText: 'Gustav' }).first().waitFor();

  await customers().locator('.z-menubar .z-mi', { hasText: /^Add Customer$/ }).first().click();
  await editor().waitFor();
  await field(editor(), 'Family Name').fill('Newcomer');
  await field(editor(), 'Company Name').fill('Newcomer <Recycling> Ltd');
  await field(editor(), 'Latitude').fill('30,5');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await closeMessage(/^Latitude must be a number/);
  await field(editor(), 'Latitude').fill('30.5');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await closeMessage(/^Customer added to ZORV, New Customer # is \d+$/);
  assert.match(await field(editor(), 'Customer #').inputValue(), /^\d+$/);
  await editor().locator('.z-close').first().click();
  await editor().waitFor({ state: 'detached' });
  await customers().locator('.z-grid td', { hasText: 'Newcomer <Recycling> Ltd' }).first().waitFor();
  await shot('customer-edit-06-added');
  assert.equal(await page.locator('.z-dialog').count(), 0);
});
