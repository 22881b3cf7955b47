#!/usr/bin/python3
"""learner_test.py JUDGE COMPILER

The table of faults learners make, and correct versions written another
way: each file of tests/learner/ is a learner's own version of some
functions of a module, and says in its first comments what learner/judge.py
must answer: `// keys: K...` the keys given (none: the program's own),
`// status: N` the judge's status, and one `// verdict: TEXT` a line that
its messages (standard output and standard error together) must hold.
Each file is judged with COMPILER, as a test of its own. Skipped, with a
line naming the package, where binutils (nm, objcopy, addr2line, c++filt)
or the compiler is missing.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from bounded import run_bounded

JUDGE, COMPILER = os.path.abspath(sys.argv[1]), sys.argv[2]
del sys.argv[1:3]
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'learner')
MOST_BYTES = 1 << 16  # the judge writes a few lines; a compiler's messages a few KB
SECONDS = 60


def expectations(path):
    keys, status, verdicts = [], None, []
    with open(path, encoding='utf-8') as source:
        for line in source:
            if not line.startswith('//'):
                break
            text = line[2:].strip()
            if text.startswith('keys:'):
                keys = text[len('keys:'):].split()
            elif text.startswith('status:'):
                status = int(text[len('status:'):])
            elif text.startswith('verdict:'):
                verdicts.append(text[len('verdict:'):].strip())
    return keys, status, verdicts


def judged(path, keys):
    """The judge's status and its messages, read at most MOST_BYTES within
    SECONDS, the judge ended with the test however it ends."""
    return run_bounded(['/usr/bin/python3', '-B', JUDGE, '--cxx=' + COMPILER, path] + keys,
                       SECONDS, MOST_BYTES, cwd=os.path.dirname(path))


class Verdicts(unittest.TestCase):
    """Each learner's file judged as its comments say."""

    def test_every_file(self):
        files = sorted(glob.glob(os.path.join(HERE, '*.cpp')))
        self.assertTrue(files)
        for path in files:
            with self.subTest(os.path.basename(path)):
                keys, status, verdicts = expectations(path)
                self.assertIsNotNone(status, 'the file names no status')
                self.assertTrue(verdicts, 'the file names no verdict')
                got, said = judged(path, keys)
                self.assertLessEqual(len(said), MOST_BYTES)
                text = said.decode('utf-8', 'replace')
                self.assertEqual(got, status, text)
                for verdict in verdicts:
                    self.assertIn(verdict, text)

    def test_a_file_of_no_module(self):
        with tempfile.TemporaryDirectory(prefix='judge-test-') as scratch:
            path = os.path.join(scratch, 'none.cpp')
            with open(path, 'w', encoding='utf-8') as source:
                source.write('int twice(int x) { return 2 * x; }\n')
            status, said = judged(path, [])
        self.assertEqual(status, 1)
        self.assertIn(b'defines none of the functions', said)

    def test_the_facts_for_a_page(self):
        """--json: the phases' structures and output of both runs, and the
        differences the terminal tells."""
        with tempfile.TemporaryDirectory(prefix='judge-test-') as scratch:
            facts = {}
            for name in ('equal_keys_left', 'tree_put_recursive'):
                out = os.path.join(scratch, name + '.json')
                status, said = judged(os.path.join(HERE, name + '.cpp'), ['--json=' + out])
                self.assertIn(status, (0, 3), said)
                with open(out, encoding='utf-8') as read:
                    facts[name] = json.load(read)['programs'][0]
        wrong = facts['equal_keys_left']
        self.assertFalse(wrong['same'])
        second = [p for p in wrong['phases'] if p['phase'] == 'insert'][6]
        self.assertEqual(second['key'], 36)
        self.assertEqual(second['structure']['sons']['43'], ['the second 36', None])
        self.assertEqual(second['yours']['structure']['sons']['35'], [None, 'the second 36'])
        self.assertEqual(second['yours']['allocated'][0]['block'], 'the node of the second 36')
        right = facts['tree_put_recursive']
        self.assertTrue(right['same'])
        self.assertEqual(right['differences'], [])
        for phase in right['phases']:
            if 'yours' in phase:
                self.assertEqual(phase['yours']['output'], phase['output'])
                self.assertEqual(phase['yours']['structure'], phase['structure'])
        listing = [p for p in right['phases'] if p['phase'] == 'listing'][0]
        self.assertIn('\n      12\n    15\n', listing['output'])

    def test_wrong_arguments(self):
        path = os.path.join(HERE, 'tree_put_recursive.cpp')
        for keys in (['x'], ['2147483648'], ['+3'], [' 3'], [''], ['1'] * 41):
            with self.subTest(keys=keys[:2]):
                status, said = judged(path, keys)
                self.assertEqual(status, 2, said)


class Harness(unittest.TestCase):
    """The harness the judge builds, without a warning under the project's."""

    def test_no_warning(self):
        harness = os.path.join(os.path.dirname(JUDGE), 'harness.cpp')
        root = os.path.dirname(os.path.dirname(JUDGE))
        for define in ('-DLEARNER_TREE', '-DLEARNER_LIST'):
            with self.subTest(define):
                done = subprocess.run(
                    [COMPILER, '-std=c++17', '-O0', '-g', '-Wall', '-Wextra', '-Wpedantic',
                     '-Wshadow', '-Werror', '-fsyntax-only', '-I', root, define, harness],
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=SECONDS, check=False)
                self.assertEqual(done.returncode, 0, done.stderr[:MOST_BYTES].decode())


def main():
    missing = [tool for tool in ('nm', 'objcopy', 'addr2line', 'c++filt')
               if shutil.which(tool) is None]
    if missing:
        print('skipped: %s missing (Debian: binutils)' % ', '.join(missing))
        return 77
    if shutil.which(COMPILER) is None:
        print('skipped: %s missing (Debian: %s)' % (
            COMPILER, 'clang' if 'clang' in COMPILER else 'g++'))
        return 77
    result = unittest.main(exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
