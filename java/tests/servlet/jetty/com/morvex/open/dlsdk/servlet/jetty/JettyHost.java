// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.servlet.jetty;

import org.eclipse.jetty.deploy.DeploymentManager;
import org.eclipse.jetty.deploy.providers.WebAppProvider;
import org.eclipse.jetty.server.Server;
import org.eclipse.jetty.server.ServerConnector;
import org.eclipse.jetty.server.handler.ContextHandlerCollection;

/**
 * Jetty embedded as an application embeds it: {@code JettyHost WEBAPPS} serves the wars in the folder
 * WEBAPPS, each deployed by Jetty's deployment manager in a WebAppContext with a WebAppClassLoader of its
 * own, and redeploys a war when it changes (checked every second). Listens on a port the system picks on
 * 127.0.0.1 and prints "jetty-host: listening on 127.0.0.1:PORT" once the wars are deployed; stops on
 * SIGTERM.
 */
public final class JettyHost {
    private JettyHost() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: JettyHost WEBAPPS");
            System.exit(2);
        }
        Server server = new Server();
        ServerConnector connector = new ServerConnector(server);
        connector.setHost("127.0.0.1");
        connector.setPort(0);
        server.addConnector(connector);
        ContextHandlerCollection contexts = new ContextHandlerCollection();
        server.setHandler(contexts);

        DeploymentManager deployer = new DeploymentManager();
        deployer.setContexts(contexts);
        WebAppProvider wars = new WebAppProvider();
        wars.setMonitoredDirName(args[0]);
        wars.setScanInterval(1);
        wars.setExtractWars(true);
        deployer.addAppProvider(wars);
        server.addBean(deployer);

        server.setStopAtShutdown(true);
        server.start();
        System.out.println("jetty-host: listening on 127.0.0.1:" + connector.getLocalPort());
        server.join();
    }
}
