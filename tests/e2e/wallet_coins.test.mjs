// The wallet's coins in a real browser, with the server pointed at a stand-in exchange bridge on
// 127.0.0.1: the demo employee logs in to the wallet, views the coins, clicks one to see its
// items, lists a coin from the right-click menu, opens the trading form and a Buy dialog,
// withdraws the coin, and a full-price-only listed coin asks for Authenticate User.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startDemoBrowser } from './server.mjs';

let env;
let page;
let bridge;
const requests = [];

before(async () => {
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
  env = await startDemoBrowser();
  page = env.page;
});

after(async () => {
  await env?.close();
  await new Promise((r) => bridge?.close(r));
});

const walletForm = () => page.locator('.z-form[data-form="TFormWallet"]');
const coinRow = (coin) => walletForm().locator('tr[data-row]', { has: page.locator(`td[data-col="0"]:text-is("${coin}")`) }).first();

async function ok(text) {
  const dlg = page.locator('.z-dialog').first();
  await dlg.waitFor();
  assert.equal(await dlg.locator('.z-dialog-text').textContent(), text);
  await dlg.locator('button:text-is("OK")').click();
  await page.locator('.z-dialog').waitFor({ state: 'detached' });
}

async function popupItem(...captions) {
  const popup = walletForm().locator('.z-popup:not([hidden])').first();
  await popup.waitFor();
  for (const c of captions.slice(0, -1)) await popup.locator('.z-mi > span', { hasText: new RegExp(`^${c}`) }).first().hover();
  await popup.locator('.z-mi > span', { hasText: new RegExp(`^${captions.at(-1)}$`) }).first().click();
}

test('the demo employee logs in to the wallet and views the coins', async () => {
  // The wallet's own start-up route: the wallet's login identifies the user.
  await page.goto(env.server.url + '?form=FormWallet');
  await walletForm().waitFor();
  await walletForm().getByText('Login as a ZORV User').click();
  await walletForm().getByLabel('ZORV User Name').filter({ visible: true }).fill('demo@zorv.example');
  await walletForm().getByLabel('User Password').filter({ visible: true }).fill('Demo-1234');
  await walletForm().getByRole('button', { name: 'Login', exact: true }).filter({ visible: true }).click();
  await walletForm().getByRole('button', { name: 'Regenerate Keywords' }).waitFor();
  await walletForm().locator('.z-tab', { hasText: 'View Wallet' }).click();
  await walletForm().locator('th', { hasText: 'Coin #' }).waitFor();
  await coinRow(6).waitFor();
  assert.equal(await walletForm().locator('th', { hasText: 'Carbon Offset' }).count(), 1);
  await env.shot('coins-01-view-wallet');
});

test('clicking a coin shows its items', async () => {
  await coinRow(2).locator('td[data-col="2"]').click();
  await walletForm().getByText('Recycling Activity for Coin # 2').waitFor();
  await walletForm().locator('th', { hasText: 'Sold Date' }).waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TFormWallet"] table.z-grid')]
    .some((t) => t.querySelector('th')?.textContent.includes('Item #') && t.querySelectorAll('tbody tr[data-row]').length > 0));
  await env.shot('coins-02-items');
});

test('right-click List places the order and lists the coin', async () => {
  await coinRow(5).locator('td[data-col="2"]').click({ button: 'right' });
  await popupItem('Exchange', 'List');
  await ok('Order created: 777');
  const order = requests.find((r) => r.path === '/orders/create');
  assert.ok(order);
  assert.match(order.body, /"side":"sell","amount":"\d+","price":"40"/);
  await env.shot('coins-03-listed');
});

test('Trade shows the balance and Buy opens its dialog', async () => {
  await walletForm().getByRole('button', { name: 'Trade', exact: true }).click();
  const trading = page.locator('.z-form[data-form="TUniForm1"]');
  await trading.getByText('Cindermint Balance: 12.50').first().waitFor();
  await trading.getByRole('button', { name: 'Buy', exact: true }).click();
  const buy = page.locator('.z-form[data-form="TUnit3"]');
  await buy.waitFor();
  await buy.getByText('Estimated Cost: 0.00').waitFor();
  await env.shot('coins-04-trading');
  await buy.locator('.z-close').first().click();
  await buy.waitFor({ state: 'detached' });
  await trading.locator('.z-close').first().click();
  await trading.waitFor({ state: 'detached' });
});

test('Withdraw removes the coin\'s order on the bridge', async () => {
  await coinRow(5).locator('td[data-col="2"]').click({ button: 'right' });
  await popupItem('Exchange', 'Withdraw');
  await page.waitForFunction(() => true);
  await walletForm().locator('.z-popup:not([hidden])').waitFor({ state: 'detached' }).catch(() => {});
  for (let i = 0; i < 50 && !requests.some((r) => r.path === '/remove_order'); i++) await page.waitForTimeout(100);
  const removal = requests.find((r) => r.path === '/remove_order');
  assert.equal(removal?.body, 'order_id=777');
});

test('Full Price Only on a listed coin opens Authenticate User', async () => {
  await coinRow(4).locator('td[data-col="2"]').click({ button: 'right' });
  await popupItem('Accept Offers', 'Full Price Only');
  await page.locator('.z-form[data-form="TUniFKeys"]').waitFor();
  await env.shot('coins-05-authenticate');
});
