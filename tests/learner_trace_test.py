#!/usr/bin/python3
"""learner_trace_test.py JUDGE COMPILER

The learner's run traced line by line (learner/trace.py under gdb, through
learner/judge.py --trace and --page): for files of tests/learner/, the
traced facts against what the run must do there. The lines named are found
by their text in the file, so that the files' own lines are the measure.
--page runs with a page writer of the test's own (a page.py on PYTHONPATH,
which learner/page.py, where it is there, stands before), which keeps what
it was given. Skipped, with a line naming the package, where gdb, binutils
or the compiler is missing.
"""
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
ROOT = os.path.dirname(os.path.dirname(JUDGE))
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'learner')
MOST_BYTES = 1 << 16
MOST_TRACE_BYTES = 64 << 20
SECONDS = 180
STUB_PAGE = '''
import json, os
def write_page(out_path, facts, traces):
    with open(out_path, 'w', encoding='utf-8') as out:
        json.dump({'facts': facts, 'traces': [t['program'] for t in traces]}, out)
'''


def line_of(path, text, after=0):
    """The number of the first line of path, past line after, that holds
    text."""
    with open(path, encoding='utf-8') as source:
        for number, line in enumerate(source, 1):
            if number > after and text in line:
                return number
    raise AssertionError('%s holds no line with %r' % (path, text))


def code_lines(path):
    """The lines of path that hold code: not empty, not only a comment."""
    lines = set()
    with open(path, encoding='utf-8') as source:
        for number, line in enumerate(source, 1):
            stripped = line.strip()
            if stripped and not stripped.startswith('//') and not stripped.startswith('#'):
                lines.add(number)
    return lines


def traced(name, keys=(), page=False, every_address=False):
    """judge.py --json and --trace (and --page) of tests/learner/NAME.cpp:
    (status, messages, facts, traces, what the page writer was given);
    every_address: a breakpoint at every address of the line table."""
    with tempfile.TemporaryDirectory(prefix='trace-test-') as scratch:
        facts_path = os.path.join(scratch, 'facts.json')
        trace_path = os.path.join(scratch, 'trace.json')
        page_path = os.path.join(scratch, 'page.html')
        with open(os.path.join(scratch, 'page.py'), 'w', encoding='utf-8') as stub:
            stub.write(STUB_PAGE)
        command = ['/usr/bin/python3', '-B', JUDGE, '--cxx=' + COMPILER,
                   '--json=' + facts_path, '--trace=' + trace_path]
        if page:
            command.append('--page=' + page_path)
        environment = dict(os.environ, PYTHONPATH=scratch,
                           LEARNER_TRACE_EVERY_ADDRESS='1' if every_address else '0')
        status, said = run_bounded(command + [os.path.join(HERE, name + '.cpp')] + list(keys),
                                   SECONDS, MOST_BYTES, cwd=scratch, env=environment)
        text = said[:MOST_BYTES].decode('utf-8', 'replace')
        for path in (facts_path, trace_path):
            if not os.path.isfile(path) or os.path.getsize(path) > MOST_TRACE_BYTES:
                raise AssertionError('no %s (status %d): %s' % (path, status, text))
        with open(facts_path, encoding='utf-8') as read:
            facts = json.load(read)
        with open(trace_path, encoding='utf-8') as read:
            traces = json.load(read)
        given = None
        if page and os.path.isfile(page_path) and not os.path.isfile(
                os.path.join(os.path.dirname(JUDGE), 'page.py')):
            with open(page_path, encoding='utf-8') as read:
                given = json.load(read)
    return status, text, facts, traces, given


def phase_steps(trace, index):
    """The steps of phase index: range(first, past the last)."""
    phases = trace['phases']
    end = phases[index + 1]['step'] if index + 1 < len(phases) else len(trace['steps'])
    return range(phases[index]['step'], end)


def tree_at(trace, step):
    """The tree as the trace's memory and root stand at step: {address:
    (key, left, right)} and the root's address."""
    fields, root = {}, 0
    for at in range(step + 1):
        root = trace['steps'][at].get('root', root)
        for address, values in trace['steps'][at].get('memory', {}).items():
            fields[int(address)] = values
    live = {b['address'] for b in trace['blocks']
            if b['allocated'] <= step and (b['released'] is None or b['released'] > step)}
    return {a: tuple(v) for a, v in fields.items() if a in live and len(v) == 3}, root


def named_tree(trace, step):
    """The tree at step with each node named as the judge names it: its key,
    "the second 36" for a second equal key; {name: [left, right]}, root."""
    nodes, root = tree_at(trace, step)
    names, seen = {}, {}
    for block in trace['blocks']:
        if block['address'] in nodes:
            key = nodes[block['address']][0]
            seen[key] = seen.get(key, 0) + 1
            names[block['address']] = str(key) if seen[key] == 1 else \
                'the %s %d' % ({2: 'second', 3: 'third'}[seen[key]], key)
    return ({names[a]: [names.get(left), names.get(right)]
             for a, (_, left, right) in nodes.items()}, names.get(root))


class Trace(unittest.TestCase):
    """What each traced run must do, file by file."""

    @classmethod
    def setUpClass(cls):
        cls.runs = {}

    def run_of(self, name, keys=(), page=False):
        if (name, page) not in self.runs:
            self.runs[(name, page)] = traced(name, keys, page)
        return self.runs[(name, page)]

    def check_steps(self, trace, learner):
        """Every step stands on a line of code of its file, and its calls
        end in it, the outermost a function the harness calls."""
        files = {key: code_lines(os.path.join(HERE, key) if key == learner
                                 else os.path.join(ROOT, key))
                 for key in trace['sources']}
        self.assertEqual(trace['yours'], learner)
        self.assertIn(learner, trace['sources'])
        output = 0
        for index, step in enumerate(trace['steps']):
            self.assertIn(step['line'], files[step['file']], (index, step['file']))
            self.assertEqual((step['calls'][-1]['file'], step['calls'][-1]['line']),
                             (step['file'], step['line']), index)
            for call in step['calls']:
                self.assertIn(call['file'], trace['sources'])
                self.assertNotIn(call['function'], ('main', 'run'))
                # A name as the file writes it: push_or_abandon, of no namespace.
                self.assertRegex(call['function'], r'^[A-Za-z_]\w*$')
            self.assertGreaterEqual(step['output'], output)
            output = step['output']

    def test_a_correct_run(self):
        """A recursive tree_put: each line a step, the calls as deep as the
        node goes, the locals and the blocks as the run holds them, the tree
        in memory the judge's after each insertion."""
        status, _said, facts, traces, _ = self.run_of('tree_put_recursive')
        self.assertEqual(status, 0)
        trace, fact = traces[0], facts['programs'][0]
        self.assertIsNone(fact['first'])
        self.check_steps(trace, 'tree_put_recursive.cpp')
        self.assertEqual(trace['end'], {'why': 'exit', 'status': 0})
        self.assertEqual([(p['phase'], p['key']) for p in trace['phases']],
                         [(p['phase'], p['key']) for p in fact['phases']])
        self.assertEqual(trace['keys'], fact['keys'])
        learner = os.path.join(HERE, 'tree_put_recursive.cpp')
        hang = line_of(learner, '*root = node;')
        malloc_line = line_of(os.path.join(ROOT, 'tree/tree.cpp'), 'std::malloc')
        cell_line = line_of(os.path.join(ROOT, 'tree/stack.cpp'), 'std::malloc')
        self.assertEqual(trace['steps'][0]['root'], 0)
        nodes = [b for b in trace['blocks'] if b['size'] == 24]
        self.assertEqual(len(nodes), len(trace['keys']))
        for index, phase in enumerate(trace['phases']):
            steps = phase_steps(trace, index)
            if phase['phase'] != 'insert':
                continue
            made = [b for b in nodes if b['allocated'] in steps]
            self.assertEqual(len(made), 1, phase)
            node = made[0]
            self.assertEqual(node['at'], {'file': 'tree/tree.cpp', 'line': malloc_line,
                                          'function': 'create_node'})
            # At the line that hangs the node: the node is the argument, and
            # tree_put is called once per level above it.
            at = [s for s in steps if trace['steps'][s]['line'] == hang and
                  trace['steps'][s]['file'] == 'tree_put_recursive.cpp']
            self.assertEqual(len(at), 1, phase)
            step = trace['steps'][at[0]]
            values = {v['name']: v for v in step['variables']}
            self.assertEqual(values['node']['pointer'], node['address'])
            self.assertEqual(values['node']['type'], 'tree_node *')
            depth = sum(1 for c in step['calls'] if c['function'] == 'tree_put')
            their = fact['phases'][index]['structure']
            earlier = sum(1 for p in trace['phases'][:index]
                          if p['phase'] == 'insert' and p['key'] == phase['key'])
            level = 1
            name = 'the second %d' % phase['key'] if earlier else str(phase['key'])
            sons = their['sons']
            while name != their['root']:
                name = [p for p, s in sons.items() if name in s][0]
                level += 1
            self.assertEqual(depth, level, phase)
            self.assertEqual([c['function'] for c in step['calls']][0], 'zarad')
            # The structure complete at the phase's last step.
            shape, root = named_tree(trace, steps[-1])
            self.assertEqual(root, their['root'], phase)
            self.assertEqual(shape, {n: s for n, s in their['sons'].items()}, phase)
        release = [i for i, p in enumerate(trace['phases']) if p['phase'] == 'release'][0]
        free_line = line_of(os.path.join(ROOT, 'tree/tree.cpp'), 'std::free(root);')
        pop_free = line_of(os.path.join(ROOT, 'tree/stack.cpp'), 'std::free(item);')
        for block in trace['blocks']:
            # The step before a block exists is its malloc's line; the step
            # before it is released, its free's.
            before = trace['steps'][block['allocated'] - 1]
            self.assertEqual((before['file'], before['line']),
                             (block['at']['file'], block['at']['line']))
            before = trace['steps'][block['released'] - 1]
            self.assertEqual((before['file'], before['line']),
                             ('tree/tree.cpp', free_line) if block['size'] == 24 else
                             ('tree/stack.cpp', pop_free))
        for node in nodes:
            self.assertIn(node['released'], phase_steps(trace, release))
        walk = [i for i, p in enumerate(trace['phases']) if p['phase'] == 'walk'][0]
        cells = [b for b in trace['blocks'] if b['size'] == 16]
        self.assertTrue(cells)
        for cell in cells:
            self.assertIn(cell['allocated'], phase_steps(trace, walk))
            self.assertIn(cell['released'], phase_steps(trace, walk))
            self.assertEqual(cell['at']['line'], cell_line)
        self.assertEqual(trace['types'], {'24': 'tree_node', '16': 'stack_item'})
        self.assertEqual(trace['output'], ''.join(
            p['output'] for p in fact['phases']))
        # The programs' letters are a byte each, a letter each in the text.
        self.assertEqual(trace['steps'][-1]['output'], len(trace['output']))
        # bvs by its address: zarad's root points at it, and the page's
        # variables name it so, in both languages.
        self.assertEqual(set(trace['globals']), {'bvs'})
        at = next(n for n, s in enumerate(trace['steps']) if s['calls'][-1]['function'] == 'zarad')
        values = {v['name']: v for v in trace['steps'][at]['variables']}
        self.assertEqual(values['root']['pointer'], trace['globals']['bvs'])
        sys.path.insert(0, os.path.dirname(JUDGE))
        try:
            import page  # pylint: disable=import-outside-toplevel
        finally:
            sys.path.pop(0)
        shown = page.run_trace(fact, trace)['steps'][at]['variables']
        self.assertIn(['root', '&bvs', '&bvs', 'tree_node **'], shown)

    def test_crashes(self):
        """A crash ends the trace at the faulting line, the pointer it used
        named, the first difference at that step."""
        cases = [('empty_tree_listed', (), 'empty_tree_listed.cpp',
                  'if (node->lchild != nullptr)', 8),
                 ('empty_list_dereferenced', (), 'sorted_list/sorted_list.cpp',
                  'if (current->key > key)', 0)]
        for name, keys, where, text, address in cases:
            with self.subTest(name):
                status, said, facts, traces, _ = self.run_of(name, keys)
                self.assertEqual(status, 3, said)
                path = os.path.join(HERE if where == name + '.cpp' else ROOT, where)
                line = line_of(path, text)
                for trace, fact in zip(traces, facts['programs']):
                    self.check_steps(trace, name + '.cpp')
                    self.assertEqual(trace['end'], {'why': 'signal', 'signal': 'SIGSEGV',
                                                    'file': where, 'line': line,
                                                    'address': address})
                    last = trace['steps'][-1]
                    self.assertEqual((last['file'], last['line']), (where, line))
                    self.assertEqual(fact['first']['step'], len(trace['steps']) - 1)

    def test_aborts(self):
        """An assertion, and a block released twice, end the trace at their
        line with the harness's words for them."""
        cases = [('assertion_fails', 'assert(*root == nullptr);', "Assertion `*root == nullptr'"),
                 ('released_twice', 'std::free(head);', 'released before')]
        for name, text, message in cases:
            with self.subTest(name):
                status, said, _facts, traces, _ = self.run_of(name)
                self.assertEqual(status, 3, said)
                line = line_of(os.path.join(HERE, name + '.cpp'), text)
                for trace in traces:
                    end = trace['end']
                    self.assertEqual((end['why'], end['file'], end['line']),
                                     ('abort', name + '.cpp', line))
                    self.assertIn(message, end['message'])
                    self.assertEqual(trace['steps'][-1]['line'], line)

    def test_a_loop_that_never_ends(self):
        """The loop is cut after the bound of steps, in its own lines (or
        of the clock, on a machine too busy to make the steps in time)."""
        status, said, facts, traces, _ = self.run_of('tree_put_never_ends')
        self.assertEqual(status, 3, said)
        trace = traces[0]
        learner = os.path.join(HERE, 'tree_put_never_ends.cpp')
        loop = {line_of(learner, 'while (*link != nullptr)'), line_of(learner, 'link = node->key')}
        end = trace['end']
        self.assertIn(end['why'], ('steps', 'seconds'))
        if end['why'] == 'steps':
            self.assertEqual(len(trace['steps']), end['most'])
        self.assertEqual(end['file'], 'tree_put_never_ends.cpp')
        self.assertIn(end['line'], loop)
        # The loop's lines, each a step of every round: no two in a row.
        lines = [s['line'] for s in trace['steps'][-100:]]
        self.assertEqual(set(lines), loop)
        self.assertTrue(all(a != b for a, b in zip(lines, lines[1:])))
        self.assertEqual(facts['programs'][0]['first']['step'], len(trace['steps']) - 1)
        self.check_cut_said(said, facts, trace, 'stopped after %d %s, at line %d of' % (
            end['most'], end['why'], end['line']))

    def check_cut_said(self, said, facts, trace, words):
        """The verdict names the cut the trace (and so the page) ends in, at
        its line, and then where the run alone was stopped."""
        first = facts['programs'][0]['differences'][0]
        self.assertIn(words, first)
        self.assertIn('%s (' % trace['end']['file'], first)
        self.assertIn(', as traced: ', first)
        self.assertIn('(run alone, it was stopped ', first)
        self.assertIn('your run differs: %s.' % first, said)

    def test_a_recursion_that_never_ends(self):
        """The recursion is cut at its bound of calls, named by the line
        that recurses."""
        status, said, facts, traces, _ = self.run_of('recursion_never_ends')
        self.assertEqual(status, 3, said)
        trace = traces[0]
        line = line_of(os.path.join(HERE, 'recursion_never_ends.cpp'), 'tree_free(root);')
        self.assertEqual(trace['end'], {'why': 'depth', 'most': 200,
                                        'file': 'recursion_never_ends.cpp', 'line': line})
        calls = trace['steps'][-1]['calls']
        self.assertEqual(len(calls), 201)
        self.assertEqual({c['function'] for c in calls}, {'tree_free'})
        self.assertEqual({c['line'] for c in calls[:-1]}, {line})
        self.assertEqual(facts['programs'][0]['first']['step'], len(trace['steps']) - 1)
        self.check_cut_said(said, facts, trace, 'stopped at a call 200 deep, at line %d of' % line)

    def test_output_that_never_ends(self):
        """Output cut at the tracer's bound, named by the line that wrote it."""
        status, said, facts, traces, _ = self.run_of('output_never_ends')
        self.assertEqual(status, 3, said)
        trace = traces[0]
        line = line_of(os.path.join(HERE, 'output_never_ends.cpp'), 'std::printf("  ");')
        end = trace['end']
        self.assertEqual((end['why'], end['file'], end['line']),
                         ('output', 'output_never_ends.cpp', line))
        self.assertGreater(trace['steps'][-1]['output'], end['most'])
        self.assertLessEqual(trace['steps'][-2]['output'], end['most'])
        self.assertEqual(len(trace['output']), trace['steps'][-1]['output'])
        self.check_cut_said(said, facts, trace, 'output was cut at %d bytes, written at line %d of' % (
            end['most'], line))

    def test_a_refusal(self):
        """zarad returning 0: the first difference at the end of that
        insertion, past the line that returns."""
        status, said, facts, traces, _ = self.run_of('zarad_returns_zero')
        self.assertEqual(status, 3, said)
        trace, fact = traces[0], facts['programs'][0]
        self.assertEqual(fact['phases'][fact['first']['phase']]['phase'], 'insert')
        self.assertEqual(trace['phases'][fact['first']['phase'] + 1]['phase'], 'refused')
        step = trace['steps'][fact['first']['step']]
        self.assertEqual(fact['first']['step'], phase_steps(trace, fact['first']['phase'])[-1])
        learner = os.path.join(HERE, 'zarad_returns_zero.cpp')
        returns = line_of(learner, 'return 0;', line_of(learner, 'tree_put(root, node);'))
        self.assertEqual((step['file'], step['line']),
                         ('zarad_returns_zero.cpp', line_of(learner, '}', returns)))
        self.assertEqual(trace['steps'][fact['first']['step'] - 1]['line'], returns)

    def test_a_wrong_insertion(self):
        """The first difference's step is the last of the insertion of the
        second 36, where the learner's tree holds it as the right son of 35;
        the verdict line and the page writer say so."""
        status, said, facts, traces, given = self.run_of('equal_keys_left', page=True)
        self.assertEqual(status, 3, said)
        trace, fact = traces[0], facts['programs'][0]
        inserts = [i for i, p in enumerate(fact['phases'])
                   if p['phase'] == 'insert' and p['key'] == 36]
        self.assertEqual(fact['first']['phase'], inserts[1])
        steps = phase_steps(trace, inserts[1])
        step = fact['first']['step']
        self.assertEqual(step, steps[-1])
        shape, _ = named_tree(trace, step)
        self.assertEqual(shape['35'], [None, 'the second 36'])
        before, _ = named_tree(trace, steps[0])
        self.assertNotIn('the second 36', before)
        self.assertIn(': step %d of your page.' % (step + 1), said)
        # The local the first line makes: not yet there, then root's value.
        made = line_of(os.path.join(HERE, 'equal_keys_left.cpp'), 'tree_node **link = root;')
        firsts = [i for i in steps if trace['steps'][i]['line'] == made and
                  trace['steps'][i]['file'] == 'equal_keys_left.cpp']
        self.assertEqual(len(firsts), 1)
        names = [v['name'] for v in trace['steps'][firsts[0]]['variables']]
        self.assertEqual(names, ['root', 'node'])
        after = {v['name']: v for v in trace['steps'][firsts[0] + 1]['variables']}
        self.assertEqual(after['link']['pointer'], after['root']['pointer'])
        self.assertEqual(after['link']['type'], 'tree_node **')
        if given is not None:
            self.assertEqual(given['facts'], facts)
            self.assertEqual(given['traces'], ['treeprint'])

    def test_a_leak(self):
        """Each node never released is named by the step that allocated it,
        in its insertion."""
        status, said, _facts, traces, _ = self.run_of('never_released')
        self.assertEqual(status, 3, said)
        trace = traces[0]
        malloc_line = line_of(os.path.join(ROOT, 'tree/tree.cpp'), 'std::malloc')
        nodes = [b for b in trace['blocks'] if b['size'] == 24]
        self.assertEqual(len(nodes), len(trace['keys']))
        inserts = [i for i, p in enumerate(trace['phases']) if p['phase'] == 'insert']
        for node, index in zip(nodes, inserts):
            self.assertIsNone(node['released'])
            self.assertIn(node['allocated'], phase_steps(trace, index))
            self.assertEqual(node['at']['line'], malloc_line)
            step = trace['steps'][node['allocated']]
            self.assertEqual(step['memory'][str(node['address'])][1:], [0xA5A5A5A5A5A5A5A5] * 2)
        self.assertEqual(trace['end'], {'why': 'exit', 'status': 0})

    def test_a_helper_of_ones_own_that_allocates(self):
        """print_node's scratch block: allocated at the learner's line,
        drawn as its bytes, released before the next line is written."""
        status, said, _facts, traces, _ = self.run_of('listing_with_scratch')
        self.assertEqual(status, 0, said)
        trace = traces[0]
        learner = os.path.join(HERE, 'listing_with_scratch.cpp')
        malloc_line = line_of(learner, 'std::malloc')
        printf_line = line_of(learner, 'std::printf')
        scratch = [b for b in trace['blocks'] if b['size'] not in (16, 24)]
        self.assertEqual(len(scratch), 2 * len(trace['keys']))
        for block in scratch:
            self.assertEqual(block['at'], {'file': 'listing_with_scratch.cpp',
                                           'line': malloc_line, 'function': 'print_node'})
            self.assertLess(block['allocated'], block['released'])
            self.assertEqual(trace['steps'][block['allocated'] - 1]['line'], malloc_line)
            self.assertEqual(trace['steps'][block['released'] - 1]['line'],
                             line_of(learner, 'std::free(indent);'))
            written = [s for s in range(block['allocated'], block['released'])
                       if trace['steps'][s]['line'] == printf_line]
            self.assertEqual(len(written), 1)
            step = written[0]
            memory = trace['steps'][step].get('memory', {})
            level = [v for v in trace['steps'][step]['variables'] if v['name'] == 'level']
            width = 2 * max(int(level[0]['text']), 0)
            self.assertEqual(memory[str(block['address'])], '20' * width + '00')
            self.assertEqual(block['size'], width + 1)

    def test_a_list_of_both_programs(self):
        """Both list programs traced in order; vypis's lines are steps, and
        the root L changes where an item goes in front."""
        keys = ['3', '1', '3', '2', '-7', '2147483647']
        status, said, facts, traces, _ = self.run_of('list_as_a_loop', keys)
        self.assertEqual(status, 0, said)
        self.assertEqual([t['program'] for t in traces], ['chainplace', 'chainsplice'])
        for trace, fact in zip(traces, facts['programs']):
            with self.subTest(trace['program']):
                self.check_steps(trace, 'list_as_a_loop.cpp')
                self.assertEqual(trace['keys'], [int(k) for k in keys])
                self.assertEqual(trace['types'], {'16': 'list_item'})
                self.assertEqual(set(trace['globals']), {'L'})
                self.assertTrue(any(s['file'] == 'sorted_list/chain_main.cpp'
                                    for s in trace['steps']))
                items = [b for b in trace['blocks'] if b['size'] == 16]
                roots = [(i, s['root']) for i, s in enumerate(trace['steps']) if 'root' in s]
                # L is NULL, then the 3, then the 1 and then the -7 in front.
                self.assertEqual([r for _, r in roots],
                                 [0] + [items[i]['address'] for i in (0, 1, 4)])
                inserts = [i for i, p in enumerate(trace['phases']) if p['phase'] == 'insert']
                for (step, _), index in zip(roots[1:], (inserts[0], inserts[1], inserts[4])):
                    self.assertIn(step - 1, phase_steps(trace, index))
                self.assertEqual(trace['output'], ''.join(p['output'] for p in fact['phases']))


class EveryAddress(unittest.TestCase):
    """The tracer stops only where a line starts, not at every address of
    the line table: the steps are the same."""

    def test_the_same_steps(self):
        for name, keys in (('tree_put_recursive', ()), ('list_as_a_loop', ('3', '1', '2'))):
            with self.subTest(name):
                fewer = traced(name, keys)[3]
                every = traced(name, keys, every_address=True)[3]
                for a, b in zip(fewer, every):
                    self.assertEqual(len(a['steps']), len(b['steps']))
                    for x, y in zip(a['steps'], b['steps']):
                        for key in ('file', 'line', 'calls', 'output', 'memory', 'root'):
                            self.assertEqual(x.get(key), y.get(key), (key, x, y))
                    for key in ('blocks', 'phases', 'end', 'output'):
                        self.assertEqual(a[key], b[key])


class Bounds(unittest.TestCase):
    """What the judge says where the tracer cannot run."""

    def test_no_gdb(self):
        path = os.path.join(HERE, 'tree_put_recursive.cpp')
        done = subprocess.run(['/usr/bin/python3', '-B', JUDGE, '--page=x.html', path],
                              env=dict(os.environ, PATH='/nonexistent'),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=SECONDS,
                              check=False)
        self.assertEqual(done.returncode, 1)
        lines = done.stderr.decode().strip().split('\n')
        self.assertEqual(len(lines), 1)
        self.assertIn('gdb', lines[0])


def main():
    missing = [tool for tool in ('gdb', 'nm', 'objcopy', 'addr2line', 'c++filt')
               if shutil.which(tool) is None]
    if missing:
        print('skipped: %s missing (Debian: %s)' % (
            ', '.join(missing), 'gdb' if 'gdb' in missing else 'binutils'))
        return 77
    if shutil.which(COMPILER) is None:
        print('skipped: %s missing (Debian: %s)' % (
            COMPILER, 'clang' if 'clang' in COMPILER else 'g++'))
        return 77
    result = unittest.main(exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
