// Customer Maintenance's lists and editors in a real browser: the demo employee adds an action,
// adds a device and takes it into stock, copies an event and edits it, uploads a file into the
// job's folder, edits a customer and adds one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  closeForm, contextMenu, control, form, logInToHub, menu, message, page, shot, tab, typeSlowly, useBrowser,
  waitForValue,
} from './ui.mjs';

useBrowser();

const customers = () => form('TUniFormCustomer');
const editor = () => form('TUniFAddCust');
const eventEditor = () => form('TUniEventAdd');

test('the demo employee opens Customer and moves to Granite Insurance', async () => {
  await menu(await logInToHub(), 'Customer');
  await customers().waitFor();
  await typeSlowly(customers().getByPlaceholder('Search Company Name'), 'Gran');
  await waitForValue('TUniFormCustomer', '7', 'input[readonly]');
});

test('an action is added to the customer', async () => {
  await tab(customers(), 'Customer Detail').click();
  await customers().getByRole('button', { name: 'Add an Action' }).click();
  const actions = control(customers(), 'Action');
  await actions.waitFor();
  await actions.selectOption({ label: 'Site Visit' });
  await customers().getByRole('button', { name: 'Add', exact: true }).click();
  await message(/^Action Site Visit Added$/);
  await shot('customer-edit-01-action');
});

test('a device is added and taken into stock', async () => {
  await tab(customers(), 'Data Bearing Devices').click();
  await control(customers(), 'Serial #').fill('E2E-SER-<1>');
  await customers().getByRole('button', { name: 'Add Device' }).click();
  const row = customers().locator('.z-grid tbody tr', { hasText: 'E2E-SER-<1>' }).first();
  await row.waitFor();
  await row.getByRole('button', { name: 'Add to Stock' }).click();
  await message(/^Added successfully with new item barcode ZV\d+$/);
  await customers().locator('.z-grid tbody tr', { hasText: 'E2E-SER-<1>' }).first()
    .getByRole('button', { name: 'Add to Stock' }).waitFor({ state: 'detached' });
  await shot('customer-edit-02-device');
});

test('an event is copied, its resources edited and saved with Done and Refresh', async () => {
  await tab(customers(), 'Events/Jobs').click();
  const events = customers().locator('.z-grid').filter({ has: page.locator('th', { hasText: 'View Pickup Form' }) });
  const first = events.locator('tbody tr').first();
  await first.waitFor();
  const rowsBefore = await events.locator('tbody tr').count();
  await contextMenu(first.locator('td').nth(1), 'Copy/Add Event');
  await eventEditor().waitFor();
  await control(eventEditor(), 'Resources').fill('Two trucks and a lift');
  await shot('customer-edit-03-event-editor');
  await eventEditor().getByRole('button', { name: 'Done and Refresh' }).click();
  await eventEditor().waitFor({ state: 'detached' });
  await events.locator('td', { hasText: 'Two trucks and a lift' }).first().waitFor();
  assert.equal(await events.locator('tbody tr').count(), rowsBefore + 1);
});

test('a text file is uploaded into the job folder', async () => {
  const events = customers().locator('.z-grid').filter({ has: page.locator('th', { hasText: 'View Pickup Form' }) });
  await events.locator('tbody tr').first().locator('td').nth(2).click();
  await tab(customers(), 'Uploaded Files').click();
  // The page names the job's folder once it is ready for files; no server folder is shown.
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFormCustomer"] input[readonly]')]
    .some((i) => /^Events\/\d+\/$/.test(i.value)));
  await customers().locator('input[type=file]').first().setInputFiles({
    name: 'pickup-notes.txt', mimeType: 'text/plain', buffer: Buffer.from('Dock B, ring twice'),
  });
  await customers().locator('option', { hasText: 'pickup-notes.txt' }).first().waitFor({ state: 'attached' });
  await shot('customer-edit-04-upload');
  await tab(customers(), 'Event List').click();
});

test('the customer is edited and a new one added', async () => {
  await tab(customers(), 'Customer Grid Display').click();
  await contextMenu(customers().locator('.z-grid td', { hasText: 'Granite Insurance' }).first(), 'Edit Customer');
  await editor().waitFor();
  assert.equal(await control(editor(), 'Family Name').inputValue(), 'Bauer');
  await control(editor(), 'First Name').fill('Gustav');
  await shot('customer-edit-05-editor');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await message(/^Edits Applied, closing window\.$/);
  await editor().waitFor({ state: 'detached' });
  await customers().locator('.z-grid td', { hasText: 'Gustav' }).first().waitFor();

  await menu(customers(), 'Add Customer');
  await editor().waitFor();
  await control(editor(), 'Family Name').fill('Newcomer');
  await control(editor(), 'Company Name').fill('Newcomer <Recycling> Ltd');
  await control(editor(), 'Latitude').fill('30,5');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await message(/^Latitude must be a number/);
  await control(editor(), 'Latitude').fill('30.5');
  await editor().getByRole('button', { name: 'Save Changes' }).click();
  await message(/^Customer added to ZORV, New Customer # is \d+$/);
  assert.match(await control(editor(), 'Customer #').inputValue(), /^\d+$/);
  await closeForm(editor());
  await customers().locator('.z-grid td', { hasText: 'Newcomer <Recycling> Ltd' }).first().waitFor();
  await shot('customer-edit-06-added');
  assert.equal(await page.locator('.z-dialog').count(), 0);
});
