// The Cindermint Wallet in a real browser: the demo employee logs in, opens the wallet from the
// hub, logs in to it with the system's credentials, loads the word list, draws and redraws the key
// words, regenerates the wallet and finds the 36 words on the KeyFile page; the screen picture is
// taken in the browser; then a token user logs in with the token credentials (trading opens).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { closeForm, env, form, logInToHub, menu, messages, page, shot, tab, useBrowser } from './ui.mjs';

const failedResponses = [];

useBrowser(() => {
  // The server starts in a folder of its own: point it at the committed word list.
  process.env.ZORV_WORD_LIST = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../words3000.txt');
  return {
    // Console and page errors fail a test anyway; an answer the server refused counts too.
    ready: ({ page: p }) => {
      p.on('response', (r) => { if (r.status() >= 400) failedResponses.push(r.status() + ' ' + r.url()); });
    },
  };
});

const walletForm = () => form('TFormWallet');
const button = (name) => walletForm().getByRole('button', { name, exact: true }).filter({ visible: true });

const cellValues = () => walletForm().locator('.z-sgrid input.z-sgrid-edit').evaluateAll((l) => l.map((i) => i.value));

test('the demo employee opens the wallet from the hub', async () => {
  await menu(await logInToHub(), 'Utilities', 'Cindermint Wallet');
  await walletForm().waitFor();
  assert.equal(await walletForm().locator('.z-caption').first().textContent(), 'Cindermint Wallet');
  await walletForm().getByText('The Wallet - Your Secure Cindermint Vault').waitFor();
  await shot('wallet-01-opened');
});

test('a system-user login finds the token user and the wallet', async () => {
  await walletForm().getByText('Login as a ZORV User').click();
  await walletForm().getByLabel('ZORV User Name').filter({ visible: true }).fill('demo@zorv.example');
  await walletForm().getByLabel('User Password').filter({ visible: true }).fill('Demo-1234');
  await button('Login').click();
  await button('Regenerate Keywords').waitFor();
  assert.equal(await walletForm().getByPlaceholder('Name new Word File').inputValue(), 'Dana-Wallet');
  assert.equal(await walletForm().locator('.z-tab', { hasText: 'Create or Login to Account' }).filter({ visible: true }).count(), 0);
  await shot('wallet-02-logged-in');
});

test('loading the list, Generate and Change Words fill the key grid', async () => {
  await walletForm().locator('select').filter({ visible: true }).first().selectOption('3000');
  await page.waitForFunction(() => {
    const b = [...document.querySelectorAll('.z-form[data-form="TFormWallet"] button')].find((x) => x.textContent === 'Generate');
    return b && !b.disabled;
  });
  await button('Generate').click();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TFormWallet"] .z-sgrid input')?.value.length > 3);
  const first = await cellValues();
  assert.equal(first.length, 36);
  assert.match(first[0], /^1\. [a-z]+$/);
  assert.match(first[27], /^10\. [a-z]+$/);   // row 10 of the first column (row-major cells)
  await walletForm().locator('th', { hasText: 'Key Group 1' }).waitFor();
  await button('Change Words').click();
  await page.waitForFunction((before) =>
    document.querySelector('.z-form[data-form="TFormWallet"] .z-sgrid input')?.value !== before, first[0]);
  await shot('wallet-03-words');
});

test('regenerating the wallet shows the 36 words on the KeyFile page', async () => {
  await button('Regenerate Keywords').click();
  await messages('Wallet Created Successfully',
    'If you have already downloaded an encrypted keyword file you must delete this before downloading again!');
  assert.equal(await walletForm().getByPlaceholder('Encrypted File Name').inputValue(), 'Dana-Wallet.enc');
  await tab(walletForm(), 'KeyFile').click();
  const memo = walletForm().locator('textarea').filter({ visible: true });
  await memo.waitFor();
  const text = await memo.inputValue();
  assert.equal(text.split(',').length - 1, 36);
  assert.ok(text.endsWith(','));
  await shot('wallet-04-keyfile');
});

test('the screen picture is taken in the browser and downloaded', async () => {
  await tab(walletForm(), 'Configure Wallet').click();
  const download = page.waitForEvent('download');
  await button('Send me a Screen Image').click();
  assert.equal((await download).suggestedFilename(), 'page-screenshot.png');
  await messages('A Screenshot of your keywords has been sent to you');
});

test('a token user logs in with the token credentials', async () => {
  await page.goto(env.server.url + '?form=FormWallet');
  await walletForm().waitFor();
  await walletForm().getByText('Login or Edit my Registration').click();
  await walletForm().getByLabel('ZORV User Name').filter({ visible: true }).fill('tess@token.example');
  await walletForm().getByLabel('User Password').filter({ visible: true }).fill('Demo-1234');
  await button('Login').click();
  await messages('Login Attempt: Email=tess@token.example', 'UniQGetUserDetails RecordCount: 1', 'Active Status: Y',
    'Login Successful: RespId=2', 'Error fetching Cindermint balance: The exchange bridge is not configured');
  // Trading opens after the login; this server has no exchange bridge.
  const trading = form('TUniForm1');
  await trading.getByText('Cindermint Balance: 0.00').first().waitFor();
  await closeForm(trading);
  await button('Create Wallet').waitFor();
  await shot('wallet-05-token-user');
});

test('the token user creates a new wallet under a proposed name', async () => {
  await walletForm().locator('select').filter({ visible: true }).first().selectOption('Max');
  // Entering the empty name field proposes one (the user's first name and today's date).
  await walletForm().getByPlaceholder('Name new Word File').click();
  await page.waitForFunction(() => {
    const b = [...document.querySelectorAll('.z-form[data-form="TFormWallet"] button')].find((x) => x.textContent === 'Generate');
    return b && !b.disabled;
  });
  assert.match(await walletForm().getByPlaceholder('Name new Word File').inputValue(), /^Tess\d{4}-\d{2}-\d{2}$/);
  await button('Generate').click();
  await page.waitForFunction(() => document.querySelector('.z-form[data-form="TFormWallet"] .z-sgrid input')?.value.length > 3);
  // A word typed into a cell with a comma would make the key file unreadable: refused.
  const cell = walletForm().locator('.z-sgrid input.z-sgrid-edit').first();
  const drawn = await cell.inputValue();
  await cell.fill('1. one,two');
  await cell.press('Tab');
  await button('Create Wallet').click();
  await messages('Key word 1 of Key Group 1 must not contain a comma.');
  await cell.fill(drawn);
  await cell.press('Tab');
  await button('Create Wallet').click();
  await messages('Wallet Created Successfully',
    'If you have already downloaded an encrypted keyword file you must delete this before downloading again!');
  await button('Regenerate Keywords').waitFor();
  assert.match(await walletForm().getByPlaceholder('Encrypted File Name').inputValue(), /^Tess\d{4}-\d{2}-\d{2}\.enc$/);
  await shot('wallet-06-token-wallet');
  assert.deepEqual(failedResponses, []);
});
