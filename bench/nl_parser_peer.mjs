// The speed peer of the sentence parser benchmark: chrono-node over the same sentences and reference
// instant (chrono.ja for the Japanese lines, chrono.en for the English ones), after a warm-up.
// Arguments: the sentence file, the node_modules folder holding chrono-node, the reference instant
// (ISO 8601), the zone's offset in minutes, the timed passes. Prints one JSON object.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [corpusPath, modulesDir, referenceIso, offsetMinutes, passesText] = process.argv.slice(2);
const require = createRequire(join(modulesDir, 'noop.js'));
const chrono = require('chrono-node');
const version = JSON.parse(readFileSync(join(modulesDir, 'chrono-node', 'package.json'), 'utf8')).version;

const sentences = readFileSync(corpusPath, 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => {
        const tab = line.indexOf('\t');
        return { language: line.slice(0, tab), text: line.slice(tab + 1) };
    });
const reference = { instant: new Date(referenceIso), timezone: Number(offsetMinutes) };
const passes = Number(passesText);

function rate(selected) {
    const parsers = selected.map((s) => (s.language === 'ja' ? chrono.ja : chrono.en));
    let found = 0;
    const run = () => {
        for (let i = 0; i < selected.length; ++i) {
            found += parsers[i].parse(selected[i].text, reference).length;
        }
    };
    for (let i = 0; i < Math.max(3, passes / 5); ++i) {
        run();  // warm-up: the JIT compiles the parsers' paths
    }
    const started = process.hrtime.bigint();
    for (let i = 0; i < passes; ++i) {
        run();
    }
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    return { sentencesPerSecond: (selected.length * passes) / seconds, found };
}

const result = {
    version,
    all: rate(sentences),
    ja: rate(sentences.filter((s) => s.language === 'ja')),
    en: rate(sentences.filter((s) => s.language === 'en')),
};
console.log(JSON.stringify(result));
