// Typing into data-bound controls in a real browser: a customer's notes typed and left without
// moving to another customer are saved when the form closes and are there when it opens again;
// text boxes stop at their field's size; text typed while an answer is on its way is not lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeForm, form, hub, idle, logInToHub, menu, newPage, page, shot, tab, useBrowser } from './ui.mjs';

useBrowser();

const customers = () => form('TUniFormCustomer');
const notes = () => customers().locator('.z-memo textarea').first();
const note = 'Dock 3 only, call "Kim" <before> noon & bring the seal tags.';

async function openCustomer() {
  await menu(hub(), 'Customer');
  await customers().waitFor();
}

async function openNotes() {
  await tab(customers(), 'Customer Detail').click();
  await tab(customers(), 'Notes').click();
  await notes().waitFor();
}

test('the demo employee logs in and opens a customer\'s notes', async () => {
  await logInToHub();
  await openCustomer();
  await openNotes();
});

test('notes typed and left are saved when the form closes and shown when it opens again', async () => {
  await notes().fill('');
  await notes().pressSequentially(note, { delay: 5 });
  await shot('data-entry-01-typed');
  await closeForm(customers());
  assert.equal(await page.locator('.z-dialog').count(), 0);
  await openCustomer();
  await openNotes();
  assert.equal(await notes().inputValue(), note);
  await shot('data-entry-02-reopened');
});

test('a text box stops at its field\'s size', async () => {
  await tab(customers(), 'Customer Detail').click();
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

test('text typed while the answer to earlier typing is on its way stays in the box', async () => {
  await tab(customers(), 'Customer Detail').click();
  const family = customers().getByLabel('Family Name');
  await family.waitFor();
  const before = await family.inputValue();
  // The answer to the box's change event is held until more has been typed: the server renders
  // the box again with the value it was sent, which the typed text must outlive.
  let answered, release;
  const reached = new Promise((resolve) => { answered = resolve; });
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/event', async (route) => {
    const answer = await route.fetch();
    answered();
    await held;
    await route.fulfill({ response: answer });
  }, { times: 1 });
  await family.fill('Held');
  await reached;
  await family.pressSequentially(' back');
  release();
  await idle();
  assert.equal(await family.inputValue(), 'Held back');
  // And it is what the record holds: the form closed and opened again shows it.
  await closeForm(customers());
  await openCustomer();
  await tab(customers(), 'Customer Detail').click();
  await family.waitFor();
  assert.equal(await family.inputValue(), 'Held back');
  await family.fill(before);
  await idle();
});

test('notes left in a page the user closes are saved', async () => {
  const later = 'Closed the tab right after typing this.';
  await openNotes();
  await notes().fill(later);
  // Something else of the page is used, so the server holds the typed text in its edit buffer.
  await tab(customers(), 'Routes').click();
  await idle();
  await page.close({ runBeforeUnload: true });
  await newPage();
  await logInToHub();
  await openCustomer();
  await openNotes();
  assert.equal(await notes().inputValue(), later);
});
