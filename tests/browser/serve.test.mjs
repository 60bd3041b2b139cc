// trainrec serve in a real browser: Debian's chromium driven by playwright-core.
// The demo department at 03/15/1985: what needs doing first on the first page,
// a count followed to its whole list, a table sorted by its heading, the shift
// filter, a search followed to a member's chart and table, the keyboard alone,
// a table on a phone, the member page printed to PDF, an accessibility check of
// every page, the pages without JavaScript, and the screenshots of the first
// page and the member page for the README.
//
//   TRAINREC=build/bin/trainrec node --test tests/browser/
// CHROMIUM names the browser (/usr/bin/chromium unless told); SCREENSHOT the
// file the member page's screenshot goes to, and its printed PDF beside it with
// .pdf, FIRST_PAGE_SCREENSHOT the first page's (none unless told).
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

// The states of the rows of the table of a page, in order.
async function states(page) {
  return page.locator('table tbody tr td .state').allInnerTexts();
}

test('the first page is what needs doing, overdue first, as of 03/15/1985', async () => {
  const { context, page } = await newPage();
  await page.goto(base);
  assert.equal(await page.locator('h1').innerText(), 'What needs doing');
  assert.match(await page.locator('.as-of-line').innerText(), /as of 03\/15\/1985/);
  // The first table of the page is the list: overdue first, then by how soon.
  const order = ['overdue', 'due within 30 days', 'due within 60 days', 'due within 90 days', 'undated'];
  const seen = await states(page);
  assert.equal(seen[0], 'overdue');
  const ranks = seen.map((s) => order.indexOf(s));
  assert.ok(ranks.every((r, i) => r >= 0 && (i === 0 || r >= ranks[i - 1])), seen.join(', '));
  // A state is a word in a box, not a link: no underline, no pointer.
  const look = await page.locator('.state.overdue').first().evaluate((e) => {
    const s = getComputedStyle(e);
    return [s.textDecorationLine, s.cursor];
  });
  assert.deepEqual(look, ['none', 'auto']);
  // The as-of date changed on the page itself: a plain form field.
  await page.fill('#as_of', '1985-06-01');
  await page.click('form.as-of button');
  assert.match(await page.locator('.as-of-line').innerText(), /as of 06\/01\/1985/);
  await context.close();
});

test('a count on the first page leads to its whole list', async () => {
  const { context, page } = await newPage();
  await page.goto(base);
  const count = page.locator('ul.counts a', { hasText: 'due within 30 days' });
  const n = Number((await count.innerText()).match(/^(\d+)/)[1]);
  await count.click();
  await page.waitForURL(/\/due\?state=due30/);
  assert.equal(await page.locator('h1').innerText(), 'What needs doing: the whole list');
  const shown = await states(page);
  assert.equal(shown.length, n);
  assert.ok(shown.every((s) => s === 'due within 30 days'), shown.join(', '));
  // "and N more" leads to the rest of a state too.
  await page.goto(base);
  const more = page.locator('tr.more a', { hasText: 'more overdue' });
  const rest = Number((await more.innerText()).match(/and (\d+) more/)[1]);
  await more.click();
  await page.waitForURL(/state=overdue/);
  assert.equal((await states(page)).length, rest + 10);
  await context.close();
});

test('a click on a heading sorts the table, a second click the other way', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'hours/members?month=3');
  const hours = async () => (await page.locator('table tbody tr td:nth-child(6)').allInnerTexts())
    .map((t) => Number(t.replace(/,/g, '')));
  await page.getByRole('link', { name: 'March hours' }).click();
  await page.waitForURL(/sort=month_hours&order=asc/);
  let h = await hours();
  assert.ok(h.length > 10 && h.every((v, i) => i === 0 || h[i - 1] <= v), h.join(' '));
  assert.equal(await page.locator('th[aria-sort="ascending"]').innerText(), 'March hours ▲');
  await page.getByRole('link', { name: 'March hours' }).click();
  await page.waitForURL(/order=desc/);
  h = await hours();
  assert.ok(h.every((v, i) => i === 0 || h[i - 1] >= v), h.join(' '));
  await context.close();
});

test('the shift filter of the expirations', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'expirations');
  await page.fill('#from', '');
  await page.fill('#to', '1985-12-31');
  await page.selectOption('#shift', 'B');
  await page.click('form.search button');
  await page.waitForURL(/shift=B/);
  const shifts = await page.locator('table tbody tr td:nth-child(3)').allInnerTexts();
  assert.ok(shifts.length > 3);
  assert.ok(shifts.every((s) => s === 'B'), shifts.join(' '));
  assert.match(await page.locator('main').innerText(), /expire from the earliest date to 12\/31\/1985 on shift B/);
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

test('the keyboard alone: from the first page to the whole list of what is overdue', async () => {
  const { context, page } = await newPage();
  await page.goto(base);
  let tabs = 0;
  const focused = () => page.evaluate(() => document.activeElement?.textContent || '');
  while (tabs < 40 && !/^\d+ overdue$/.test(await focused())) {
    await page.keyboard.press('Tab');
    tabs += 1;
  }
  assert.match(await focused(), /^\d+ overdue$/);
  await page.keyboard.press('Enter');
  await page.waitForURL(/state=overdue/);
  assert.equal(await page.locator('h1').innerText(), 'What needs doing: the whole list');
  await context.close();
});

test('on a phone a wide table scrolls in its own box and the page does not', async () => {
  const { context, page } = await newPage({ viewport: { width: 375, height: 800 } });
  await page.goto(base + 'hours/members?month=3');
  const region = page.locator('div.scroll').first();
  const [scroll, client] = await region.evaluate((e) => [e.scrollWidth, e.clientWidth]);
  assert.ok(scroll > client, `the table is ${scroll} px wide in a box of ${client}`);
  const pageWidth = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(pageWidth <= 375, `the page is ${pageWidth} px wide`);
  await context.close();
});

test('the member page prints to a PDF without the navigation', async () => {
  const { context, page } = await newPage();
  await page.goto(base + 'members/107');
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.locator('header').evaluate((e) => getComputedStyle(e).display), 'none');
  assert.equal(await page.locator('thead').first().evaluate((e) => getComputedStyle(e).display),
               'table-header-group');
  // A heading stays with what follows it.
  assert.equal(await page.locator('h2').first().evaluate((e) => getComputedStyle(e).breakAfter), 'avoid');
  const pdf = await page.pdf({ format: 'Letter', path: process.env.SCREENSHOT ? process.env.SCREENSHOT.replace(/\.png$/, '.pdf') : undefined });
  const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.ok(pages >= 1 && pages <= 6, `the member page prints on ${pages} pages`);
  await context.close();
});

test('no serious or critical accessibility findings on any page', async () => {
  // axe runs as a script of the test, which the pages' own policy would refuse.
  const { context, page } = await newPage({ bypassCSP: true });
  for (const path of ['', 'due', 'due?state=undated&sort=name&order=desc', 'members',
                      'members?q=smi', 'members/107', 'members/142', 'expirations',
                      'expirations?kind=ems&from=', 'hours', 'hours/shifts', 'hours/members',
                      'teams', 'printed', 'no/such/page']) {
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

test('the screenshots of the first page and the member page', async () => {
  const { context, page } = await newPage({ viewport: { width: 1100, height: 900 } });
  for (const [path, file] of [['', process.env.FIRST_PAGE_SCREENSHOT],
                              ['members/107', process.env.SCREENSHOT]]) {
    await page.goto(base + path);
    const shot = await page.screenshot({ fullPage: false });
    assert.ok(shot.length > 10000);
    if (file) writeFileSync(file, shot);
  }
  await context.close();
});
