// trainrec serve in a real browser: Debian's chromium driven by playwright-core.
// The demo department at 03/15/85: the expirations on the first page, a search
// followed to a member's chart and table, the keyboard alone, the member page
// printed to PDF, an accessibility check of every page, the pages without
// JavaScript, and the screenshot of the member page for the README.
//
//   TRAINREC=build/bin/trainrec node --test tests/browser/
// CHROMIUM names the browser (/usr/bin/chromium unless told); SCREENSHOT the
// file the member page's screenshot goes to, and its printed PDF beside it with .pdf
// (none unless told).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const TRAINREC = process.env.TRAINREC;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
assert.ok(TRAINREC, 'TRAINREC names the trainrec to test');

let dir, server, base, browser;

// Starts trainrec serve on a free port; resolves with the address it says.
// The department is demo/ in the directory given, and the pages name it so.
function startServer(department) {
  return new Promise((resolve, reject) => {
    const child = spawn(TRAINREC, ['serve', 'demo', '--port', '0', '--as-of', '031585'],
                        { cwd: department, stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    const timer = setTimeout(() => reject(new Error(`trainrec serve said: ${said}`)), 10000);
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/at (http:\/\/127\.0\.0\.1:\d+\/) - Ctrl\+C stops/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, base: m[1] });
      }
    });
    child.on('exit', (code) => reject(new Error(`trainrec serve ended (${code}): ${said}`)));
  });
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'trainrec-browser-'));
  execFileSync(TRAINREC, ['demo', join(dir, 'demo')]);
  ({ child: server, base } = await startServer(dir));
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  if (server) {
    const ended = new Promise((resolve) => server.on('exit', resolve));
    server.kill('SIGTERM');
    assert.equal(await ended, 0, 'trainrec serve ends with status 0 on SIGTERM');
  }
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function newPage(options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  return { context, page };
}

test('the first page shows the expirations as of 03/15/85', async () => {
  const { context, page } = await newPage();
  await page.goto(base);
  assert.match(await page.locator('.as-of-line').innerText(), /as of 03\/15\/85/);
  const heading = page.getByRole('heading', { name: 'Certifications expired and expiring' });
  await heading.waitFor();
  const soon = page.getByRole('heading', { name: 'Certifications that expire within 30 days', exact: true });
  await soon.waitFor();
  const table = soon.locator('xpath=following-sibling::table[1]');
  assert.ok(await table.locator('tbody tr').count() > 0);
  assert.match(await table.innerText(), /expires in \d+ days?/);
  // The as-of date changed on the page itself: a plain form field.
  await page.fill('#as_of', '1985-06-01');
  await page.click('form.as-of button');
  assert.match(await page.locator('.as-of-line').innerText(), /as of 06\/01\/85/);
  await context.close();
});

test('a search for a part of a name leads to the member with chart and table', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'members');
  await page.fill('#q', 'walk');
  await page.click('form.search button');
  const first = page.locator('table tbody tr td a').first();
  const name = await first.innerText();
  assert.match(name, /WALKER/);
  await first.click();
  await page.getByRole('heading', { name: new RegExp(`Member \\d+: ${name.replace(/[.]/g, '\\.')}`) }).waitFor();
  assert.equal(await page.locator('figure.chart svg rect').count(), 36, 'twelve months of three levels');
  assert.ok(await page.locator('table.cells tbody tr').count() >= 3, 'a total a level at least');
  assert.match(await page.locator('table.cells').innerText(), /Total Level I/);
  await context.close();
});

test('the keyboard alone: Tab to the search field, type, Enter', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'members');
  let tabs = 0;
  while (tabs < 30 && (await page.evaluate(() => document.activeElement?.id)) !== 'q') {
    await page.keyboard.press('Tab');
    tabs += 1;
  }
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'q', 'the search field takes the focus');
  await page.keyboard.type('smith');
  await page.keyboard.press('Enter');
  await page.waitForURL(/q=smith/);
  const rows = page.locator('table tbody tr');
  assert.ok(await rows.count() > 0);
  for (const text of await rows.allInnerTexts()) assert.match(text, /SMITH/);
  await context.close();
});

test('the member page prints to a PDF without the navigation', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'members/107');
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.locator('header').evaluate((e) => getComputedStyle(e).display), 'none');
  assert.equal(await page.locator('thead').first().evaluate((e) => getComputedStyle(e).display),
               'table-header-group');
  const pdf = await page.pdf({ format: 'Letter', path: process.env.SCREENSHOT ? process.env.SCREENSHOT.replace(/\.png$/, '.pdf') : undefined });
  const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.ok(pages >= 1 && pages <= 6, `the member page prints on ${pages} pages`);
  await context.close();
});

test('no serious or critical accessibility findings on any page', async () => {
  // axe runs as a script of the test, which the pages' own policy would refuse.
  const { context, page } = await newPage({ bypassCSP: true });
  for (const path of ['', 'members', 'members?q=smi', 'members/107', 'members/142', 'expirations',
                      'expirations?kind=ems', 'hours', 'teams', 'printed']) {
    await page.goto(base + path);
    await page.addScriptTag({ content: AXE });
    const results = await page.evaluate(() => window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    }));
    const bad = results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(bad.map((v) => `${v.id}: ${v.nodes.length} (${v.help})`), [], `/${path}`);
  }
  await context.close();
});

test('every page reads without JavaScript, and no page runs a script', async () => {
  const { context, page } = await newPage({ javaScriptEnabled: false });
  await page.goto(base + 'members/107');
  assert.match(await page.locator('main').innerText(), /Hours in the record year/);
  await page.goto(base + 'members?q=smi');
  assert.ok(await page.locator('table tbody tr').count() > 0);
  assert.equal(await page.locator('script').count(), 0);
  await context.close();
});

test('the screenshot of the member page', async () => {
  const { context, page } = await newPage({ viewport: { width: 1100, height: 900 } });
  await page.goto(base + 'members/107');
  const shot = await page.screenshot({ fullPage: false });
  assert.ok(shot.length > 10000);
  if (process.env.SCREENSHOT) writeFileSync(process.env.SCREENSHOT, shot);
  await context.close();
});
