// The wallet's coins in a real browser, with the server pointed at a stand-in exchange bridge on
// 127.0.0.1: the demo employee logs in to the wallet, views the coins, clicks one to see its
// items, lists a coin from the right-click menu, opens the trading form and a Buy dialog,
// withdraws the coin, and a full-price-only listed coin asks for Authenticate User.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { closeForm, contextMenu, env, form, message, page, shot, tab, useBrowser } from './ui.mjs';

let bridge;
const requests = [];

useBrowser(async () => {
  bridge = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      requests.push({ method: req.method, path: req.url, body });
      res.setHeader('Content-Type', 'application/json');
      if (req.url === '/balance/cindermint') res.end('{"balance": {"balance": 12.5}}');
      else if (req.url === '/orders/create') res.end('{"id": 777}');
      else if (req.url === '/remove_order') res.end('{}');
      else { res.statusCode = 404; res.end('{}'); }
    });
  });
  await new Promise((r) => bridge.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${bridge.address().port}`;
  process.env.ZORV_EXCHANGE_URL = base;
  process.env.ZORV_EXCHANGE_REMOVE_URL = base;
  return {};
});

after(async () => {
  await new Promise((r) => bridge?.close(r));
});

const walletForm = () => form('TFormWallet');
const coinRow = (coin) => walletForm().locator('tr[data-row]', { has: page.locator(`td[data-col="0"]:text-is("${coin}")`) }).first();

test('the demo employee logs in to the wallet and views the coins', async () => {
  // The wallet's own start-up route: the wallet's login identifies the user.
  await page.goto(env.server.url + '?form=FormWallet');
  await walletForm().waitFor();
  await walletForm().getByText('Login as a ZORV User').click();
  await walletForm().getByLabel('ZORV User Name').filter({ visible: true }).fill('demo@zorv.example');
  await walletForm().getByLabel('User Password').filter({ visible: true }).fill('Demo-1234');
  await walletForm().getByRole('button', { name: 'Login', exact: true }).filter({ visible: true }).click();
  await walletForm().getByRole('button', { name: 'Regenerate Keywords' }).waitFor();
  await tab(walletForm(), 'View Wallet').click();
  await walletForm().locator('th', { hasText: 'Coin #' }).waitFor();
  await coinRow(6).waitFor();
  assert.equal(await walletForm().locator('th', { hasText: 'Carbon Offset' }).count(), 1);
  await shot('coins-01-view-wallet');
});

test('clicking a coin shows its items', async () => {
  await coinRow(2).locator('td[data-col="2"]').click();
  await walletForm().getByText('Recycling Activity for Coin # 2').waitFor();
  await walletForm().locator('th', { hasText: 'Sold Date' }).waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TFormWallet"] table.z-grid')]
    .some((t) => t.querySelector('th')?.textContent.includes('Item #') && t.querySelectorAll('tbody tr[data-row]').length > 0));
  await shot('coins-02-items');
});

test('right-click List places the order and lists the coin', async () => {
  await contextMenu(coinRow(5).locator('td[data-col="2"]'), 'Exchange', 'List');
  await message('Order created: 777');
  const order = requests.find((r) => r.path === '/orders/create');
  assert.ok(order);
  assert.match(order.body, /"side":"sell","amount":"\d+","price":"40"/);
  await shot('coins-03-listed');
});

test('Trade shows the balance and Buy opens its dialog', async () => {
  await walletForm().getByRole('button', { name: 'Trade', exact: true }).click();
  const trading = form('TUniForm1');
  await trading.getByText('Cindermint Balance: 12.50').first().waitFor();
  await trading.getByRole('button', { name: 'Buy', exact: true }).click();
  const buy = form('TUnit3');
  await buy.waitFor();
  await buy.getByText('Estimated Cost: 0.00').waitFor();
  await shot('coins-04-trading');
  await closeForm(buy);
  await closeForm(trading);
});

test('Withdraw removes the coin\'s order on the bridge', async () => {
  await contextMenu(coinRow(5).locator('td[data-col="2"]'), 'Exchange', 'Withdraw');
  await page.waitForFunction(() => true);
  await walletForm().locator('.z-popup:not([hidden])').waitFor({ state: 'detached' }).catch(() => {});
  for (let i = 0; i < 50 && !requests.some((r) => r.path === '/remove_order'); i++) await page.waitForTimeout(100);
  const removal = requests.find((r) => r.path === '/remove_order');
  assert.equal(removal?.body, 'order_id=777');
});

test('Full Price Only on a listed coin opens Authenticate User', async () => {
  await contextMenu(coinRow(4).locator('td[data-col="2"]'), 'Accept Offers', 'Full Price Only');
  await form('TUniFKeys').waitFor();
  await shot('coins-05-authenticate');
});
