# The Debian packages the program needs to build and run, and those its tests add.
build_packages=(build-essential cmake qt6-base-dev libqt6sql6-sqlite libgl-dev fonts-noto-cjk)
# Building the Debian package adds dpkg-shlibdeps and file; checking it adds the
# validators and lintian.
package_packages=(dpkg-dev file)
test_packages=(libssl-dev python3 "${package_packages[@]}" lintian appstream desktop-file-utils)
