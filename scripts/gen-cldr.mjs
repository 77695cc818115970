#!/usr/bin/env node
// Writes the plural rules and the Gregorian date names that the compiler and the Go runtime
// use, from CLDR's JSON: the C++ rules src/model/plural_categories_data.inc, the Go rules
// runtime/go/plural_categories_data.go and names runtime/go/date_names_data.go, every
// sample count CLDR lists tests/data/cldr/plural-samples.txt (read by both test suites),
// and the table of every language's categories docs/plural-categories.md. The output
// depends only on the two packages read.
//
// Usage: node scripts/gen-cldr.mjs NODE_MODULES_DIR [REPOSITORY_DIR]
//   NODE_MODULES_DIR  holds cldr-core and cldr-dates-full (plurals.json, ordinals.json,
//                     parentLocales.json, likelySubtags.json; main/<locale>/ca-gregorian.json)
//   REPOSITORY_DIR    default the checkout this script is in
//
// To refresh the data (the build needs neither package):
//   mkdir -p /tmp/cldr && (cd /tmp/cldr && npm install cldr-core@48.2.0 cldr-dates-full@48.2.0)
//   node scripts/gen-cldr.mjs /tmp/cldr/node_modules
// then commit the regenerated files (never node_modules).

import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [modulesDir, repoDir = join(here, '..')] = process.argv.slice(2);
if (!modulesDir) {
  console.error('usage: gen-cldr.mjs NODE_MODULES_DIR [REPOSITORY_DIR]');
  process.exit(2);
}

const readJson = (...parts) => JSON.parse(readFileSync(join(modulesDir, ...parts), 'utf8'));
const coreVersion = readJson('cldr-core', 'package.json').version;
const datesVersion = readJson('cldr-dates-full', 'package.json').version;
if (coreVersion !== datesVersion) {
  throw new Error(`cldr-core ${coreVersion} and cldr-dates-full ${datesVersion} differ`);
}
const version = coreVersion;
const supplemental = (name) => readJson('cldr-core', 'supplemental', name).supplemental;
const rulesOf = {
  cardinal: supplemental('plurals.json')['plurals-type-cardinal'],
  ordinal: supplemental('ordinals.json')['plurals-type-ordinal'],
};
const parentLocale = supplemental('parentLocales.json').parentLocales.parentLocale;

const kCategories = ['zero', 'one', 'two', 'few', 'many', 'other'];
const kKinds = ['cardinal', 'ordinal'];
// The root locale's rules and names are CLDR's defaults, not a language's: a tag that
// reaches only the root has no rules (and keeps English dates).
const isRoot = (locale) => locale === 'und' || locale === 'root';
const byCode = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const sorted = (xs) => [...xs].sort(byCode);

// ---- CLDR's rule syntax -------------------------------------------------------------
// condition = and ("or" and)*; and = relation ("and" relation)*;
// relation = operand ("%" value)? ("=" | "!=") item ("," item)*; item = value | value..value

function parseCondition(text) {
  const tokens = text.match(/\.\.|!=|[=%,]|[a-z]+|\d+|\S/g) ?? [];
  let at = 0;
  const peek = () => tokens[at];
  const take = (what) => {
    const t = tokens[at++];
    if (what !== undefined && t !== what) throw new Error(`expected ${what} in "${text}"`);
    if (t === undefined) throw new Error(`unexpected end of "${text}"`);
    return t;
  };
  const value = () => {
    const t = take();
    if (!/^\d+$/.test(t) || t.length > 9) throw new Error(`bad value ${t} in "${text}"`);
    return Number(t);
  };
  const relation = () => {
    const operand = take();
    if (!/^[nivwftce]$/.test(operand)) throw new Error(`bad operand ${operand} in "${text}"`);
    let mod = 0;
    if (peek() === '%') {
      take();
      mod = value();
      if (mod === 0) throw new Error(`modulus 0 in "${text}"`);
    }
    const op = take();
    if (op !== '=' && op !== '!=') throw new Error(`bad relation ${op} in "${text}"`);
    const items = [];
    do {
      const lo = value();
      let hi = lo;
      if (peek() === '..') {
        take();
        hi = value();
        if (hi < lo) throw new Error(`empty range in "${text}"`);
      }
      items.push([lo, hi]);
    } while (peek() === ',' && take(','));
    return { operand: operand === 'c' ? 'e' : operand, mod, negated: op === '!=', items };
  };
  const or = [];
  if (tokens.length === 0) return or;
  do {
    const and = [relation()];
    while (peek() === 'and') {
      take();
      and.push(relation());
    }
    or.push(and);
  } while (peek() === 'or' && take('or'));
  if (at !== tokens.length) throw new Error(`trailing "${tokens[at]}" in "${text}"`);
  return or;
}

function conditionText(or) {
  const item = ([lo, hi]) => (lo === hi ? `${lo}` : `${lo}..${hi}`);
  const rel = (r) => `${r.operand}${r.mod ? ` % ${r.mod}` : ''} ${r.negated ? '!=' : '='} ` +
    r.items.map(item).join(',');
  return or.map((and) => and.map(rel).join(' and ')).join(' or ');
}

// Code for a condition in C++ or Go. Each piece is [code, level]: 'atom' is one comparison
// or a parenthesised or negated expression, 'and' and 'or' need parentheses inside the other.
function conditionCode(or, lang) {
  const operand = (r) => {
    const field = `o.${r.operand === 'n' ? 'i' : r.operand}`;
    if (!r.mod) return field;
    return lang === 'go' ? `${field}%${r.mod}` : `${field} % ${r.mod}`;
  };
  const paren = ([code, level], inside) =>
    level === 'atom' || level === inside ? code : `(${code})`;
  const join = (pieces, level) =>
    pieces.length === 1 ? pieces[0] : [pieces.map((p) => paren(p, level)).join(
      level === 'and' ? ' && ' : ' || '), level];
  const relation = (r) => {
    const x = operand(r);
    const terms = r.items.map(([lo, hi]) => {
      if (lo === hi) return [`${x} == ${lo}`, 'atom'];
      // Unsigned operands: "x >= 0" is always true (and a warning).
      if (lo === 0) return [`${x} <= ${hi}`, 'atom'];
      return [`${x} >= ${lo} && ${x} <= ${hi}`, 'and'];
    });
    let test;
    if (!r.negated) {
      test = join(terms, 'or');
    } else if (terms.length === 1 && r.items[0][0] === r.items[0][1]) {
      test = [`${x} != ${r.items[0][0]}`, 'atom'];
    } else {
      test = [`!(${join(terms, 'or')[0]})`, 'atom'];
    }
    return test;
  };
  // n has a fraction when f is not 0: then it equals no integer. A relation on n tests
  // o.i once "o.f == 0" holds, which one test before the first n "=" gives the whole group.
  const group = (and) => {
    const integral = and.some((r) => r.operand === 'n' && !r.negated);
    const pieces = [];
    for (const r of and) {
      if (r.operand === 'n' && integral && r === and.find((x) => x.operand === 'n' && !x.negated)) {
        pieces.push(['o.f == 0', 'atom']);
      }
      if (r.operand === 'n' && r.negated && !integral) {
        pieces.push(join([['o.f != 0', 'atom'], relation(r)], 'or'));
      } else {
        pieces.push(relation(r));
      }
    }
    return join(pieces, 'and');
  };
  return join(or.map(group), 'or')[0];
}

// ---- Samples ----------------------------------------------------------------------------
// "@integer 0, 5~19, 100, 1c6, …": every sample, ranges expanded (integers by 1, decimals by
// the step of their last digit), "…" dropped, compact forms kept as written.

function expandSamples(list, text) {
  const out = [];
  for (const raw of list.split(',')) {
    const s = raw.trim();
    if (s === '' || s === '…') continue;
    const range = s.split('~');
    if (range.length === 1) {
      if (!/^\d+(\.\d+)?([ce]\d+)?$/.test(s)) throw new Error(`bad sample ${s} in "${text}"`);
      out.push(s);
      continue;
    }
    const [lo, hi] = range;
    const digits = (x) => (x.split('.')[1] ?? '').length;
    if (range.length !== 2 || !/^\d+(\.\d+)?$/.test(lo) || !/^\d+(\.\d+)?$/.test(hi) ||
        digits(lo) !== digits(hi)) {
      throw new Error(`bad sample range ${s} in "${text}"`);
    }
    const scale = digits(lo);
    const from = BigInt(lo.replace('.', ''));
    const to = BigInt(hi.replace('.', ''));
    if (to < from || to - from > 10000n) throw new Error(`bad sample range ${s} in "${text}"`);
    for (let x = from; x <= to; ++x) {
      if (scale === 0) {
        out.push(`${x}`);
      } else {
        const d = `${x}`.padStart(scale + 1, '0');
        out.push(`${d.slice(0, -scale)}.${d.slice(-scale)}`);
      }
    }
  }
  return out;
}

// A sample's value, for choosing the ones shown in messages.
function sampleValue(s) {
  const [mantissa, exponent = '0'] = s.split(/[ce]/);
  return Number(mantissa) * 10 ** Number(exponent);
}

// The samples shown in messages ("no variant for “few” (2, 3, 102)"), from the samples CLDR
// writes for a category (`written`: the text after "@integer" and after "@decimal"):
// - a category with integers: the first two and the first of at least 100, distinct by
//   value and ascending (ru one "1, 21, 101", ru few "2, 3, 102", fr one "0, 1", en other
//   "0, 2, 100", ar zero "0"); compact forms ("1c6", the value of another sample) only
//   when there is nothing else;
// - a category only decimals reach: decimals with a fraction digit other than 0, the first
//   and the last of those in the ranges CLDR writes, the dense start of its list (ru other
//   "0.1, 1.5", be other "0.1, 1.7"), since "0.0, 10.0, 100.0" reads as the counts 0, 10,
//   100 of another category. Without such ranges, the first two such decimals, and
//   without those the first two samples.
function pickSamples(written, text) {
  const expand = (list, onlyRanges) => expandSamples(list.split(',')
    .filter((s) => !onlyRanges || s.includes('~')).join(','), text);
  const distinctAscending = (xs) => {
    const byValue = new Map();
    for (const x of xs) if (!byValue.has(sampleValue(x))) byValue.set(sampleValue(x), x);
    return [...byValue.entries()].sort((a, b) => a[0] - b[0]).map(([, x]) => x);
  };
  const integers = expand(written.integer, false);
  if (integers.length) {
    const plain = integers.filter((x) => !/[ce]/.test(x));
    const from = plain.length ? plain : integers;
    const hundred = from.find((x) => sampleValue(x) >= 100);
    return distinctAscending([...from.slice(0, 2), ...(hundred ? [hundred] : [])]).join(', ');
  }
  const hasFraction = (x) => /\.\d*[1-9]/.test(x.split(/[ce]/)[0]);
  const ranged = expand(written.decimal, true).filter(hasFraction);
  const fractions = expand(written.decimal, false).filter(hasFraction);
  const all = expand(written.decimal, false);
  const picks = ranged.length ? [ranged[0], ranged.at(-1)]
    : fractions.length ? fractions.slice(0, 2) : all.slice(0, 2);
  return distinctAscending(picks).join(', ');
}

function parseRule(text) {
  const [condition, ...parts] = text.split('@');
  const samples = { integer: [], decimal: [] };
  const written = { integer: '', decimal: '' };
  for (const part of parts) {
    const [, type, list] = part.match(/^(integer|decimal)\s(.*)$/s) ??
      (() => { throw new Error(`bad samples in "${text}"`); })();
    samples[type] = expandSamples(list, text);
    written[type] = list.trim();
  }
  return { condition: parseCondition(condition.trim()), samples, written };
}

// ---- Rule sets --------------------------------------------------------------------------
// Locales whose conditions and shown samples are the same share one set. Set 0 is the set
// without conditions (every count is "other"), so a zero value has sensible rules.

const sets = [];
const setIndex = new Map();
const localeRules = { cardinal: [], ordinal: [] };  // sorted by lower-case tag
const allSamples = [];  // [kind, locale, category, sample]

function internSet(categories) {
  const key = JSON.stringify(categories.map((c) => [c.name, conditionText(c.condition),
    c.shown]));
  if (!setIndex.has(key)) {
    setIndex.set(key, sets.length);
    sets.push({ categories, locales: [] });
  }
  return setIndex.get(key);
}
internSet([{ name: 'other', condition: [], shown: '' }]);

for (const kind of kKinds) {
  const locales = Object.keys(rulesOf[kind]).filter((l) => !isRoot(l))
    .sort((a, b) => byCode(a.toLowerCase(), b.toLowerCase()));
  for (const locale of locales) {
    const rules = rulesOf[kind][locale];
    const categories = [];
    for (const name of kCategories) {
      const text = rules[`pluralRule-count-${name}`];
      if (text === undefined) continue;
      const rule = parseRule(text);
      if (name === 'other' && rule.condition.length) throw new Error(`${locale}: other has a condition`);
      if (name !== 'other' && !rule.condition.length) throw new Error(`${locale}: ${name} has none`);
      for (const type of ['integer', 'decimal']) {
        for (const s of rule.samples[type]) allSamples.push([kind, locale, name, s]);
      }
      const shown = pickSamples(rule.written, text);
      categories.push({ name, condition: rule.condition, shown,
        written: rule.written.integer || rule.written.decimal,
        writtenIntegers: rule.written.integer, integerSamples: rule.samples.integer });
    }
    if (!categories.length || categories.at(-1).name !== 'other') {
      throw new Error(`${kind} ${locale}: no "other"`);
    }
    const set = internSet(categories);
    sets[set].locales.push(`${kind} ${locale}`);
    localeRules[kind].push({ locale, set, categories });
  }
}
if (sets.length > 0xffff) throw new Error('too many rule sets');

// ---- Whole counts of a category -----------------------------------------------------------
// Which whole counts fall in each category, when they are finitely many. CLDR's @integer
// samples cannot tell: a list without "…" may still stop short (tzm one lists 0, 1, 11~24 of
// 0..1 and 11..99; lij ordinal many 800~803 of 800..899). The conditions can. For a whole
// count x, v w f t e are 0. Let B be one more than the largest item of any relation: from B
// on, no relation on n or i without a modulus holds, so the category of x repeats with
// period L, the least common multiple of the moduli on n and i. A category that some x in
// [B, B + L) falls in has infinitely many whole counts; every other one's are below B.

const holdsForInteger = (or, x) => or.some((and) => and.every((r) => {
  const value = r.operand === 'n' || r.operand === 'i' ? x : 0;
  const operand = r.mod ? value % r.mod : value;
  return r.items.some(([lo, hi]) => operand >= lo && operand <= hi) !== r.negated;
}));
// The category the generated code gives a whole count: the first whose condition holds.
const integerCategory = (set, x) =>
  set.categories.find((c) => c.name === 'other' || holdsForInteger(c.condition, x)).name;
const gcd = (a, b) => (b ? gcd(b, a % b) : a);

for (const set of sets) {
  let bound = 0;
  let period = 1;
  for (const c of set.categories) {
    for (const r of c.condition.flat()) {
      for (const [, hi] of r.items) bound = Math.max(bound, hi + 1);
      if (r.mod && (r.operand === 'n' || r.operand === 'i')) {
        period = (period / gcd(period, r.mod)) * r.mod;
      }
    }
  }
  if (bound + period > 1e8) throw new Error('rules too wide to find their whole counts');
  const infinite = new Set();
  for (let x = bound; x < bound + period; ++x) infinite.add(integerCategory(set, x));
  const below = new Map(set.categories.map((c) => [c.name, []]));
  for (let x = 0; x < bound; ++x) below.get(integerCategory(set, x)).push(x);
  for (const c of set.categories) {
    const members = infinite.has(c.name) ? [] : below.get(c.name);
    c.integers = members;
    if (!set.locales.length) continue;  // set 0: no samples
    const ellipsis = c.writtenIntegers.includes('…');
    // What the samples say must agree: "…" for infinitely many, no integer samples for none,
    // and every sample a member.
    const where = `${set.locales[0]} ${c.name}`;
    if (infinite.has(c.name) !== ellipsis) {
      throw new Error(`${where}: ${infinite.has(c.name) ? 'infinitely' : 'finitely'} many whole ` +
        `counts, samples "${c.writtenIntegers}"`);
    }
    if (!infinite.has(c.name) && (members.length === 0) !== (c.integerSamples.length === 0)) {
      throw new Error(`${where}: ${members.length} whole counts, samples "${c.writtenIntegers}"`);
    }
    for (const sample of c.integerSamples) {
      if (!infinite.has(c.name) && !members.includes(sampleValue(sample))) {
        throw new Error(`${where}: sample ${sample} is not among its whole counts`);
      }
    }
  }
}
// The lookups compare tags folded to lower case: no two locales may fold alike.
const checkUnique = (tags, what) => {
  const folded = tags.map((t) => t.toLowerCase());
  if (new Set(folded).size !== folded.length) throw new Error(`${what}: tags alike but for case`);
};
for (const kind of kKinds) checkUnique(localeRules[kind].map((r) => r.locale), kind);

// Parents other than the root: without them a tag goes on to its shorter prefix anyway.
const parents = Object.keys(parentLocale).filter((l) => !isRoot(parentLocale[l]))
  .map((l) => [l.toLowerCase(), parentLocale[l].toLowerCase()])
  .sort((a, b) => byCode(a[0], b[0]));
const parentOf = new Map(parents);
for (const [from] of parents) {
  const seen = new Set();
  for (let l = from; parentOf.has(l); l = parentOf.get(l)) {
    if (seen.has(l)) throw new Error(`parent locales loop at ${from}`);
    seen.add(l);
  }
}

// The lookup both implementations do, over lower-case tags (without extensions).
function resolve(tag, has) {
  let candidate = tag;
  for (;;) {
    if (has(candidate)) return candidate;
    if (parentOf.has(candidate)) {
      candidate = parentOf.get(candidate);
      continue;
    }
    const cut = candidate.lastIndexOf('-');
    if (cut < 0) return undefined;
    candidate = candidate.slice(0, cut);
  }
}

// ---- Likely scripts -----------------------------------------------------------------------
// A tag without a script may still be written in another script than its language's: zh-TW
// is Traditional Chinese, sr-ME Latin, pa-PK Arabic. CLDR's likely subtags give the script:
// for language-REGION, the entry "language-REGION" when there is one, or else the entry of
// the language alone ("zh": zh-Hans-CN), with the region kept. ("und-REGION" serves tags
// whose language is unknown; the check below makes sure it agrees.) The table holds the
// language-REGION entries whose script differs from the language's; both lookups then read
// such a tag as language-Script-REGION (zh-TW as zh-Hant-TW) before walking its candidates,
// dropping any variants after the region (checked below: no table has a locale that would be
// found with them).

const likelySubtags = supplemental('likelySubtags.json').likelySubtags;
const isScript = (subtag) => /^[A-Za-z]{4}$/.test(subtag);
const isRegion = (subtag) => /^([A-Za-z]{2}|\d{3})$/.test(subtag);
const scriptOfLanguage = (language) => {
  const likely = likelySubtags[language];
  return likely === undefined ? undefined : likely.split('-')[1];
};
const likelyScripts = new Map();  // lower-case "zh-tw" -> "zh-hant-tw"
for (const [from, to] of Object.entries(likelySubtags)) {
  const [language, region, ...rest] = from.split('-');
  if (language === 'und' || region === undefined || rest.length || !isRegion(region)) continue;
  const [toLanguage, script, toRegion] = to.split('-');
  if (toLanguage !== language || toRegion !== region || !isScript(script)) {
    throw new Error(`likely subtags: ${from} gives ${to}`);
  }
  const own = scriptOfLanguage(language);
  if (own === undefined) throw new Error(`likely subtags: ${from} but no ${language}`);
  if (script !== own) likelyScripts.set(from.toLowerCase(), to.toLowerCase());
}
// "und-REGION" giving language-Script-REGION in another script than the language's: the
// table must say the same for language-REGION.
for (const [from, to] of Object.entries(likelySubtags)) {
  const [und, region, ...rest] = from.split('-');
  if (und !== 'und' || region === undefined || rest.length || !isRegion(region)) continue;
  const [language, script] = to.split('-');
  const own = scriptOfLanguage(language);
  const key = `${language}-${region}`.toLowerCase();
  if (own !== undefined && script !== own && likelyScripts.get(key) !== to.toLowerCase()) {
    throw new Error(`likely subtags: ${from} gives ${to}, ${language}-${region} does not`);
  }
}
const likelyScriptKeys = sorted(likelyScripts.keys());

// The first step of both lookups, over lower-case tags (without extensions).
function withLikelyScript(tag) {
  const [language, region] = tag.split('-');
  return (region !== undefined && likelyScripts.get(`${language}-${region}`)) || tag;
}

// ---- Date names -------------------------------------------------------------------------
// A locale whose wide month names are the root's placeholders ("M01") has no names of its
// own. A locale whose names equal what its parent resolves to is dropped.

const datesDir = join(modulesDir, 'cldr-dates-full', 'main');
const kMonthKeys = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12'];
const kDayKeys = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
function datesOf(locale) {
  const json = JSON.parse(readFileSync(join(datesDir, locale, 'ca-gregorian.json'), 'utf8'));
  const g = json.main[locale].dates.calendars.gregorian;
  const pick = (table, keys) => keys.map((k) => {
    if (typeof table[k] !== 'string') throw new Error(`${locale}: no ${k}`);
    return table[k];
  });
  const periods = g.dayPeriods.format.abbreviated;
  return {
    months: pick(g.months.format.wide, kMonthKeys),
    monthsAbbreviated: pick(g.months.format.abbreviated, kMonthKeys),
    days: pick(g.days.format.wide, kDayKeys),
    daysAbbreviated: pick(g.days.format.abbreviated, kDayKeys),
    am: pick(periods, ['am'])[0],
    pm: pick(periods, ['pm'])[0],
  };
}
const rootMonths = JSON.stringify(datesOf('und').months);
const dateLocales = readdirSync(datesDir).filter((l) => !isRoot(l))
  .sort((a, b) => byCode(a.toLowerCase(), b.toLowerCase()));
checkUnique(dateLocales, 'date names');
const datesByTag = new Map();  // lower-case tag -> JSON of names, or null for none
for (const locale of dateLocales) {
  const names = datesOf(locale);
  datesByTag.set(locale.toLowerCase(),
    JSON.stringify(names.months) === rootMonths ? null : JSON.stringify(names));
}
const namesOfTag = (tag) => {
  const found = resolve(tag, (t) => datesByTag.has(t));
  return found === undefined ? null : datesByTag.get(found);
};
const parentTag = (tag) => {
  if (parentOf.has(tag)) return parentOf.get(tag);
  const cut = tag.lastIndexOf('-');
  return cut < 0 ? undefined : tag.slice(0, cut);
};
// Dropping a locale equal to its parent's resolution changes no tag's resolution, so the
// test can run on the full table.
const dateEntries = [];  // [lower-case tag, names index or -1]
const dateSets = [];
const dateSetIndex = new Map();
for (const locale of dateLocales) {
  const tag = locale.toLowerCase();
  const own = datesByTag.get(tag);
  const parent = parentTag(tag);
  const inherited = parent === undefined ? null : namesOfTag(parent);
  if (own === inherited) continue;
  if (own === null) {
    dateEntries.push([tag, -1, locale]);
    continue;
  }
  if (!dateSetIndex.has(own)) {
    dateSetIndex.set(own, dateSets.length);
    dateSets.push({ names: JSON.parse(own), locale });
  }
  dateEntries.push([tag, dateSetIndex.get(own), locale]);
}

// No locale of a table may become unreachable: none is a language-REGION the table reads
// with a script, and none extends a tag the table gives (the variants are dropped there).
{
  const reached = [...kKinds.flatMap((kind) => localeRules[kind].map((r) => r.locale)),
    ...dateLocales, ...parents.map(([child]) => child)].map((t) => t.toLowerCase());
  for (const tag of reached) {
    for (const [from, to] of likelyScripts) {
      if (tag === from || tag.startsWith(`${to}-`)) {
        throw new Error(`${tag}: not found once ${from} reads as ${to}`);
      }
    }
  }
}

// ---- Output -----------------------------------------------------------------------------

const header = `from CLDR ${version}`;
const goHeader = `// Code generated by scripts/gen-cldr.mjs ${header}; DO NOT EDIT.\n`;
const cppCategory = (name) => `PluralCategory::${name[0].toUpperCase()}${name.slice(1)}`;
const goCategory = (name) => `category${name[0].toUpperCase()}${name.slice(1)}`;
const setComment = (set) => set.categories.filter((c) => c.name !== 'other')
  .map((c) => `${c.name}: ${conditionText(c.condition)}`);
const setUsers = (set) => {
  const groups = kKinds.map((kind) => {
    const names = set.locales.filter((l) => l.startsWith(`${kind} `)).map((l) => l.split(' ')[1]);
    return names.length ? `${kind} ${names.join(', ')}` : '';
  }).filter((g) => g);
  return groups.length ? groups.join('; ') : 'no locale (the rules of a zero value)';
};
const wrap = (prefix, text, next = prefix, width = 96) => {
  const lines = [];
  let line = '';
  for (const w of text.split(' ')) {
    const lead = lines.length ? next : prefix;
    if (line && lead.length + line.length + 1 + w.length > width) {
      lines.push(lead + line);
      line = '';
    }
    line = line ? `${line} ${w}` : w;
  }
  lines.push((lines.length ? next : prefix) + line);
  return lines.join('\n');
};

function cppRules() {
  const out = [
    `// Generated by scripts/gen-cldr.mjs ${header} (cldr-core: plurals.json, ordinals.json,`,
    '// parentLocales.json, likelySubtags.json); do not edit. Each rule set gives the category',
    '// of a count; the locale tables are sorted by lower-case tag, the parents by the child.',
    '',
    `inline constexpr std::string_view kCldrVersion = "${version}";`,
    '',
  ];
  sets.forEach((set, n) => {
    out.push(wrap('// ', `Set ${n}: ${setUsers(set)}.`, '//   '));
    for (const line of setComment(set)) out.push(wrap('//   ', line, '//     '));
    const used = set.categories.length > 1;
    out.push(`PluralCategory pluralSet${n}(const PluralOperands&${used ? ' o' : ''}) {`);
    for (const c of set.categories) {
      if (c.name === 'other') continue;
      out.push(`  if (${conditionCode(c.condition, 'cpp')}) return ${cppCategory(c.name)};`);
    }
    out.push('  return PluralCategory::Other;', '}', '');
  });
  // The whole counts of the categories that have finitely many, each list once.
  const integers = [];
  const integersAt = new Map();
  const listOf = (members) => {
    if (!members.length) return '{0, 0}';
    const key = members.join(',');
    if (!integersAt.has(key)) {
      integersAt.set(key, integers.length);
      integers.push(...members);
    }
    return `{${integersAt.get(key)}, ${members.length}}`;
  };
  const setRows = sets.map((set, n) => {
    let mask = 0;
    const shown = kCategories.map(() => '""');
    const lists = kCategories.map(() => '{0, 0}');
    for (const c of set.categories) {
      const i = kCategories.indexOf(c.name);
      mask |= 1 << i;
      shown[i] = `"${c.shown}"`;
      lists[i] = listOf(c.integers);
    }
    return `    {pluralSet${n}, 0x${mask.toString(16).padStart(2, '0')}, {${shown.join(', ')}},\n` +
      `     {{${lists.join(', ')}}}},`;
  });
  if (integers.length > 0xffff) throw new Error('too many whole counts');
  out.push('// The whole counts of each category that has finitely many, ascending; the sets give');
  out.push('// where each list starts and its length.');
  out.push(`inline constexpr std::array<uint64_t, ${integers.length}> kPluralIntegers{{`);
  out.push(wrap('    ', integers.map((x) => `${x},`).join(' ')));
  out.push('}};', '');
  out.push('// Per set: its function, its categories (bit 1 << category), the samples shown and the');
  out.push('// whole counts (start in kPluralIntegers, length; 0 for infinitely many or none).');
  out.push(`inline constexpr std::array<PluralSet, ${sets.length}> kPluralSets{{`);
  out.push(...setRows);
  out.push('}};', '');
  const cardinalCount = localeRules.cardinal.length;
  out.push('// The cardinal locales, then the ordinal ones: lower-case tag, tag, rule set.');
  out.push(`inline constexpr size_t kCardinalLocaleCount = ${cardinalCount};`);
  out.push(`inline constexpr std::array<PluralLocale, ${cardinalCount + localeRules.ordinal.length}>` +
    ' kPluralLocales{{');
  for (const kind of kKinds) {
    for (const r of localeRules[kind]) {
      out.push(`    {"${r.locale.toLowerCase()}", "${r.locale}", ${r.set}},`);
    }
  }
  out.push('}};', '');
  out.push("// CLDR's parent locales other than the root (lower case): a tag absent from a table");
  out.push('// goes on to its parent here, or else to its tag without the last subtag.');
  out.push(`inline constexpr std::array<LocaleParent, ${parents.length}> kLocaleParents{{`);
  for (const [from, to] of parents) out.push(`    {"${from}", "${to}"},`);
  out.push('}};', '');
  out.push("// Language-region pairs whose likely script (likelySubtags.json) is not the language's,");
  out.push('// and the tag a lookup reads them as (lower case, by the pair).');
  out.push(`inline constexpr std::array<LikelyScript, ${likelyScriptKeys.length}> kLikelyScripts{{`);
  for (const key of likelyScriptKeys) out.push(`    {"${key}", "${likelyScripts.get(key)}"},`);
  out.push('}};', '');
  return out.join('\n');
}

const goString = (s) => JSON.stringify(s);
const goStrings = (xs) => xs.map(goString).join(', ');

function goRules() {
  const out = [
    goHeader,
    'package translate',
    '',
    '// cldrVersion is the CLDR release the data comes from.',
    `const cldrVersion = "${version}"`,
    '',
    '// The rule sets: each gives the category of a count. Locales whose rules are the same',
    '// share a set; set 0 has no rule (every count is "other").',
    '',
  ];
  sets.forEach((set, n) => {
    // Go's doc comments take indented lines for code blocks: none here.
    out.push(wrap('// ', `pluralSet${n}: ${setUsers(set)}.`));
    for (const line of setComment(set)) out.push(wrap('// ', line));
    const used = set.categories.length > 1;
    out.push(`func pluralSet${n}(${used ? 'o ' : ''}pluralOperands) pluralCategory {`);
    for (const c of set.categories) {
      if (c.name === 'other') continue;
      out.push(`\tif ${conditionCode(c.condition, 'go')} {`, `\t\treturn ${goCategory(c.name)}`, '\t}');
    }
    out.push('\treturn categoryOther', '}', '');
  });
  out.push('// pluralSets are the rule sets by number.');
  out.push('var pluralSets = [...]func(pluralOperands) pluralCategory{');
  sets.forEach((_, n) => out.push(`\tpluralSet${n},`));
  out.push('}', '');
  for (const kind of kKinds) {
    out.push(`// ${kind}Locales are the locales with ${kind} rules, by lower-case tag, and their set.`);
    out.push(`var ${kind}Locales = [...]localeEntry{`);
    for (const r of localeRules[kind]) out.push(`\t{"${r.locale.toLowerCase()}", ${r.set}},`);
    out.push('}', '');
  }
  out.push("// localeParents are CLDR's parent locales other than the root (lower case): a tag");
  out.push('// absent from a table goes on to its parent here, or else to its tag without the last');
  out.push('// subtag.');
  out.push('var localeParents = [...]tagPair{');
  for (const [from, to] of parents) out.push(`\t{"${from}", "${to}"},`);
  out.push('}', '');
  out.push("// likelyScripts are the language-region pairs whose likely script (CLDR's likely");
  out.push("// subtags) is not the language's, and the tag a lookup reads them as (lower case, by the");
  out.push('// pair).');
  out.push('var likelyScripts = [...]tagPair{');
  for (const key of likelyScriptKeys) out.push(`\t{"${key}", "${likelyScripts.get(key)}"},`);
  out.push('}', '');
  return out.join('\n');
}

function goDates() {
  const out = [
    goHeader,
    'package translate',
    '',
    "// dateNameSets are the distinct Gregorian names (format context) of CLDR's locales.",
    'var dateNameSets = [...]dateNames{',
  ];
  dateSets.forEach(({ names, locale }, n) => {
    out.push(`\t// ${n}: ${locale}`);
    out.push('\t{');
    out.push(`\t\t[12]string{${goStrings(names.months)}},`);
    out.push(`\t\t[12]string{${goStrings(names.monthsAbbreviated)}},`);
    out.push(`\t\t[7]string{${goStrings(names.days)}},`);
    out.push(`\t\t[7]string{${goStrings(names.daysAbbreviated)}},`);
    out.push(`\t\t${goString(names.am)}, ${goString(names.pm)},`);
    out.push('\t},');
  });
  out.push('}', '');
  out.push('// dateNameLocales are the locales with names of their own, by lower-case tag, and their');
  out.push('// names; noDateNames for a locale whose names CLDR leaves to the root (English is used).');
  out.push('// A locale whose names are those its parent resolves to is left out.');
  out.push('var dateNameLocales = [...]localeEntry{');
  for (const [tag, n] of dateEntries) out.push(`\t{"${tag}", ${n < 0 ? 'noDateNames' : n}},`);
  out.push('}', '');
  return out.join('\n');
}

function samplesFile() {
  const out = [
    `# Every sample count of CLDR ${version}'s plural rules (cardinal: plurals.json, ordinal:`,
    '# ordinals.json), ranges expanded, compact forms as written; generated by',
    '# scripts/gen-cldr.mjs. kind<TAB>locale<TAB>category<TAB>count',
  ];
  for (const row of allSamples) out.push(row.join('\t'));
  return out.join('\n') + '\n';
}

function docsPage() {
  const table = (kind) => {
    const rows = ['| Locale | zero | one | two | few | many | other |', '|---|---|---|---|---|---|---|'];
    for (const r of localeRules[kind]) {
      const cells = kCategories.map((name) => {
        const c = r.categories.find((x) => x.name === name);
        return c ? c.written : '';
      });
      rows.push(`| \`${r.locale}\` | ${cells.join(' | ')} |`);
    }
    return rows;
  };
  const out = [
    '# Plural categories of every language',
    '',
    `Generated by \`scripts/gen-cldr.mjs\` from CLDR ${version} (\`plurals.json\` and`,
    '`ordinals.json` of the npm package `cldr-core`); do not edit.',
    '',
    "A translation's category keys (`zero`, `one`, `two`, `few`, `many`, `other`, and for",
    'ordinals `ordinal-zero` … `ordinal-other`) choose a variant by the category of the count',
    "in the translation's language. The tables give, for each CLDR locale, the categories it",
    'has and the sample counts CLDR lists for each: integers, or decimals where a category',
    'holds no integer (`2~16` is 2 to 16, `1c6` is 1000000 in compact notation, `…` means the',
    'pattern goes on). A language has only the categories with samples in its row; `other`',
    'takes every count no other category takes.',
    '',
    "A language tag is looked up with its region, script and variants first, then with CLDR's",
    'parent locales (`pt-AO` → `pt-PT`, `en-AU` → `en-001`) or without its last subtag',
    '(`de-AT` → `de`, `zh-Hant-TW` → `zh`), down to the language alone. A tag without a',
    'script whose region CLDR writes in another script than the language (its likely subtags)',
    'is first given that script: `zh-TW` is looked up as `zh-Hant-TW`, `sr-ME` as `sr-Latn-ME`,',
    '`pa-PK` as `pa-Arab-PK`, which gives the date names of that script. A language missing',
    'from a table has only `other` (`ordinal-other`) there.',
    '',
    '## Cardinal categories (`one` … `other`)',
    '',
    ...table('cardinal'),
    '',
    '## Ordinal categories (`ordinal-one` … `ordinal-other`)',
    '',
    ...table('ordinal'),
  ];
  return out.join('\n') + '\n';
}

const write = (path, text) => {
  const full = join(repoDir, path);
  mkdirSync(dirname(full), { recursive: true });
  writeFileSync(full, text);
};
write('src/model/plural_categories_data.inc', cppRules());
write('runtime/go/plural_categories_data.go', goRules());
write('runtime/go/date_names_data.go', goDates());
write('tests/data/cldr/plural-samples.txt', samplesFile());
write('docs/plural-categories.md', docsPage());
