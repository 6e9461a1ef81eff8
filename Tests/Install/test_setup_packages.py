"""scripts/setup.sh's look at what is installed, against a stand-in dpkg-query
that answers with the states dpkg really reports."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", Path(__file__).resolve().parents[2]))


class MissingPackagesTest(unittest.TestCase):
    def test_a_configured_package_is_there_whatever_its_triggers(self):
        states = {
            "done": "install ok installed",
            "pending": "install ok triggers-pending",
            "awaited": "install ok triggers-awaited",
            "unpacked": "install ok unpacked",
            "half": "install ok half-configured",
            "removed": "deinstall ok config-files",
        }
        with tempfile.TemporaryDirectory() as scratch:
            bin_dir = Path(scratch)
            fake = bin_dir / "dpkg-query"
            cases = "\n".join(f'    {name}) printf "%s" "{state}" ;;' for name, state in states.items())
            # dpkg-query -W -f=FORMAT PACKAGE: the package is the last word.
            fake.write_text("#!/bin/bash\n"
                            'case "${@: -1}" in\n' + cases + "\n"
                            '    *) echo "dpkg-query: no packages found matching ${@: -1}" >&2; exit 1 ;;\n'
                            "esac\n")
            fake.chmod(0o755)
            env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
            result = subprocess.run(
                ["bash", "-c", f'source "{SOURCE}/scripts/setup.sh" && tuftkins_missing_packages "$@"', "bash",
                 *states, "absent"],
                env=env, capture_output=True, text=True, timeout=30, check=True)
        self.assertEqual(result.stdout.split(), ["unpacked", "half", "removed", "absent"])


if __name__ == "__main__":
    unittest.main()
